/*
 * Reads and writes the settings window's values in the current user's registry key, one block at a
 * time, and copies each block into the session's mirror strings. Every block opens the key,
 * creating it if missing, and runs inside guarded, so a registry error ends that block with false
 * while the other blocks can still run. DnsStepFor turns the DNS radio choice into the list to
 * apply, and CheckSettingsIntervals validates the interval texts.
 */
#include "dialogs/settingsvalues.h"

#include "netcfg/dnscontrol.h"
#include "netcfg/dnslist.h"
#include "platform/registrystore.h"
#include "shell/pas_comm.h"

namespace voltari {
namespace {

constexpr auto kUser = RegistryHive::CurrentUser;

// The mirrors hold "2" for on and "1" for off, not the registry's 1 and 0.
QString onOff(bool on)
{
    return on ? QStringLiteral("2") : QStringLiteral("1");
}

// The key, created when missing, as every block opens it.
QString openKey(RegistryStore &registry)
{
    const QString key = QString::fromUtf16(kSettingsKey);
    registry.createKey(kUser, key);
    return key;
}

bool readBool(RegistryStore &registry, const QString &key, const char16_t *name)
{
    const QString value = QString::fromUtf16(name);
    // A missing value reads as off; any nonzero DWORD reads as on.
    return registry.valueExists(kUser, key, value) && registry.readDWord(kUser, key, value) != 0;
}

QString readText(RegistryStore &registry, const QString &key, const char16_t *name)
{
    const QString value = QString::fromUtf16(name);
    return registry.valueExists(kUser, key, value) ? registry.readString(kUser, key, value)
                                                   : QString();
}

void writeBool(RegistryStore &registry, const QString &key, const char16_t *name, bool on)
{
    registry.writeDWord(kUser, key, QString::fromUtf16(name), on ? 1 : 0);
}

void writeText(RegistryStore &registry, const QString &key, const char16_t *name,
               const QString &text)
{
    registry.writeString(kUser, key, QString::fromUtf16(name), text);
}

// The mirrors of each block, as loading and OK both set them.
void mirrorHotkey(const SettingsValues &v)
{
    SessionState &s = Session();
    s.HotkeySetting = onOff(v.shortcutkeycheck);
    // The name, like the intervals in the other mirrors, is copied only when its feature is on, so
    // turning it off leaves the session's previous value in place.
    if (v.shortcutkeycheck)
        s.HotkeyName = v.shortcutname;
    s.ClearCacheOnHotkey = onOff(v.shortcutdelcheck);
}

void mirrorAutoChange(const SettingsValues &v)
{
    SessionState &s = Session();
    s.AutoChangeIpSetting = onOff(v.aclcheck);
    if (v.aclcheck)
        s.AutoChangeIpInterval = v.acltime;
    s.ClearCacheOnAutoChange = onOff(v.acldelcheck);
}

void mirrorRedial(const SettingsValues &v)
{
    SessionState &s = Session();
    s.RedialSetting = onOff(v.redialcheck);
    if (v.redialcheck)
        s.RedialInterval = v.redialtime;
}

// Only RegistryError is caught; registry writes and field reads made before the throw stay done,
// and the mirror step is skipped when an earlier call throws.
template <typename Block> bool guarded(Block block)
{
    try {
        block();
        return true;
    } catch (const RegistryError &) {
        return false;
    }
}

} // namespace

bool LoadHotkeyBlock(RegistryStore &registry, SettingsValues &values)
{
    return guarded([&] {
        const QString key = openKey(registry);
        values.shortcutdelcheck = readBool(registry, key, u"shortcutdelcheck");
        values.shortcutkeycheck = readBool(registry, key, u"shortcutkeycheck");
        // With the hotkey off the stored name is not read, and values.shortcutname keeps whatever
        // it held.
        if (values.shortcutkeycheck)
            values.shortcutname = readText(registry, key, u"shortcutname");
        mirrorHotkey(values);
    });
}

bool LoadAutoChangeBlock(RegistryStore &registry, SettingsValues &values)
{
    return guarded([&] {
        const QString key = openKey(registry);
        values.acldelcheck = readBool(registry, key, u"acldelcheck");
        values.aclcheck = readBool(registry, key, u"aclcheck");
        if (values.aclcheck)
            values.acltime = readText(registry, key, u"acltime");
        mirrorAutoChange(values);
    });
}

bool LoadRedialBlock(RegistryStore &registry, SettingsValues &values)
{
    return guarded([&] {
        const QString key = openKey(registry);
        values.redialcheck = readBool(registry, key, u"redialcheck");
        if (values.redialcheck)
            values.redialtime = readText(registry, key, u"redialtime");
        mirrorRedial(values);
    });
}

bool LoadTrayBlock(RegistryStore &registry, SettingsValues &values)
{
    return guarded([&] {
        const QString key = openKey(registry);
        // An absent taskmincheck value counts as on, unlike the other check boxes, which default
        // to off.
        values.taskmincheck = !registry.valueExists(kUser, key, QStringLiteral("taskmincheck")) ||
                              readBool(registry, key, u"taskmincheck");
        Session().MinimizeToTraySetting = onOff(values.taskmincheck);
    });
}

bool StoreHotkeyBlock(RegistryStore &registry, const SettingsValues &values)
{
    return guarded([&] {
        const QString key = openKey(registry);
        writeBool(registry, key, u"shortcutdelcheck", values.shortcutdelcheck);
        writeBool(registry, key, u"shortcutkeycheck", values.shortcutkeycheck);
        // Name and interval texts are written even when their feature is off, while the mirror
        // update still skips them.
        writeText(registry, key, u"shortcutname", values.shortcutname);
        mirrorHotkey(values);
    });
}

bool StoreAutoChangeBlock(RegistryStore &registry, const SettingsValues &values)
{
    return guarded([&] {
        const QString key = openKey(registry);
        // The tray setting is stored and mirrored with the automatic change block, which is the
        // only store block that touches it.
        writeBool(registry, key, u"taskmincheck", values.taskmincheck);
        writeBool(registry, key, u"acldelcheck", values.acldelcheck);
        writeBool(registry, key, u"aclcheck", values.aclcheck);
        writeText(registry, key, u"acltime", values.acltime);
        mirrorAutoChange(values);
        Session().MinimizeToTraySetting = onOff(values.taskmincheck);
    });
}

bool StoreRedialBlock(RegistryStore &registry, const SettingsValues &values)
{
    return guarded([&] {
        const QString key = openKey(registry);
        writeBool(registry, key, u"redialcheck", values.redialcheck);
        writeText(registry, key, u"redialtime", values.redialtime);
        mirrorRedial(values);
    });
}

DnsStep DnsStepFor(DnsChoice choice, const QString &customText)
{
    DnsStep step;
    // Presets and an accepted custom list go through this helper, which sets localList and vpnToo
    // together.
    const auto both = [&step](const QString &list) {
        step.localList = list;
        step.vpnToo = true;
    };
    switch (choice) {
    case DnsChoice::Keep:
        break;
    case DnsChoice::Recover: {
        const SessionState &s = Session();
        // Recover does nothing unless DnsChanged is "2"; then SavedDnsSource "2" restores
        // SavedLocalDns, "3" applies kOwnDnsMarker, and any other source leaves the list empty.
        // vpnToo stays false here.
        if (s.DnsChanged != u"2")
            break;
        if (s.SavedDnsSource == u"2")
            step.localList = s.SavedLocalDns;
        else if (s.SavedDnsSource == u"3")
            step.localList = QString::fromUtf16(kOwnDnsMarker);
        break;
    }
    case DnsChoice::Google:
        both(QStringLiteral("8.8.8.8,8.8.4.4"));
        break;
    case DnsChoice::OpenDns:
        both(QStringLiteral("208.67.222.222,208.67.220.220"));
        break;
    case DnsChoice::Secure:
        both(QStringLiteral("114.114.114.119,114.114.115.119"));
        break;
    case DnsChoice::Custom:
        // The custom text is used as given; an empty text gives DnsEmpty, one ParseDnsList rejects
        // gives DnsListInvalid, and in both cases localList stays empty.
        if (customText.isEmpty())
            step.warning = SettingsWarning::DnsEmpty;
        else if (!ParseDnsList(customText))
            step.warning = SettingsWarning::DnsListInvalid;
        else
            both(customText);
        break;
    }
    return step;
}

namespace {

// The integer value, or the conversion's message.
std::optional<int> toInteger(const QString &text, QString *error)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // The message quotes the text, e.g. "12a" gives '12a' is not a valid integer value.
    if (!ok) {
        *error = u'\'' + text + QStringLiteral("' is not a valid integer value");
        return std::nullopt;
    }
    return value;
}

} // namespace

IntervalCheck CheckSettingsIntervals(const SettingsValues &values)
{
    IntervalCheck check;
    // Checks stop at the first problem. Both features on is refused first, and the interval texts
    // are checked even for a feature that is off.
    if (values.aclcheck && values.redialcheck) {
        check.warning = SettingsWarning::BothEnabled;
        return check;
    }
    if (values.acltime.isEmpty()) {
        check.warning = SettingsWarning::IntervalEmpty;
        return check;
    }
    const auto interval = toInteger(values.acltime, &check.conversionError);
    // A conversion failure sets conversionError and leaves no warning, so callers must look at
    // both fields.
    if (!interval)
        return check;
    // "29" gives IntervalTooShort and "30" passes; the redial floor below is 15.
    if (*interval < 30) {
        check.warning = SettingsWarning::IntervalTooShort;
        return check;
    }
    if (values.redialtime.isEmpty()) {
        check.warning = SettingsWarning::RedialEmpty;
        return check;
    }
    const auto redial = toInteger(values.redialtime, &check.conversionError);
    // A redial text that fails conversion returns with only conversionError set, as above.
    if (redial && *redial < 15)
        check.warning = SettingsWarning::RedialTooShort;
    return check;
}

} // namespace voltari
