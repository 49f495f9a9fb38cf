#pragma once

// The settings window's stored values (current user, "Software\zazirez"), the session's
// mirrors of them, and the checks of OK. The window hands its controls over as a
// SettingsValues and takes back what loading gave.

#include "dialogs/settingstexts.h"

#include <QString>

#include <optional>

namespace voltari {

class RegistryStore;

inline constexpr char16_t kSettingsKey[] = u"Software\\zazirez";

// The controls' values; the defaults are the design values.
struct SettingsValues {
    bool shortcutkeycheck = false;
    QString shortcutname = QStringLiteral("F6");
    bool shortcutdelcheck = false;
    bool aclcheck = false;
    QString acltime = QStringLiteral("180");
    bool acldelcheck = false;
    bool redialcheck = false;
    QString redialtime = QStringLiteral("30");
    bool taskmincheck = false;
};

// The four load blocks. Each reads into values and then sets its mirrors; false when a read
// failed, which ends that block only (its mirrors are then left as they were).
bool LoadHotkeyBlock(RegistryStore &registry, SettingsValues &values);
bool LoadAutoChangeBlock(RegistryStore &registry, SettingsValues &values);
bool LoadRedialBlock(RegistryStore &registry, SettingsValues &values);
bool LoadTrayBlock(RegistryStore &registry, SettingsValues &values);

// The three store blocks of OK: write the values, then set the mirrors; false when a write
// failed (that block's mirrors are then left as they were).
bool StoreHotkeyBlock(RegistryStore &registry, const SettingsValues &values);
bool StoreAutoChangeBlock(RegistryStore &registry, const SettingsValues &values);
bool StoreRedialBlock(RegistryStore &registry, const SettingsValues &values);

// The DNS choice, by radio button (sRadioButton1 to sRadioButton6).
enum class DnsChoice { Keep, Recover, Google, OpenDns, Secure, Custom };

// What OK does about DNS.
struct DnsStep {
    std::optional<SettingsWarning> warning; // shown; OK stops there
    std::optional<QString> localList;       // for setlocaldns
    bool vpnToo = false;                    // setvpndns with the same list
};
// Recover uses the session's SavedLocalDns, SavedDnsSource and DnsChanged.
DnsStep DnsStepFor(DnsChoice choice, const QString &customText);

// An interval box's text as an integer, the way OK converts it.
struct IntervalCheck {
    std::optional<SettingsWarning> warning;
    QString conversionError; // not a number: the conversion's own message
};
// Steps 2 to 4 of OK, in their order; both checks pass only when neither is set.
IntervalCheck CheckSettingsIntervals(const SettingsValues &values);

} // namespace voltari
