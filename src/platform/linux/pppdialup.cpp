/*
 * Runs dial-up entries through pppd. Storing an entry checks its address and credentials, then
 * writes an options file through PppFiles. Each dial creates a PppLink that shares PppFiles, the
 * program paths and the caller's progress sink. The destructor passes each entry returned by
 * closeAll to removeOptions. readiness requires an executable pppd and CAP_NET_ADMIN in effect.
 */
#include "platform/linux/pppdialup.h"

#include "platform/linux/posixfiles.h"
#include "platform/linux/ppplink.h"

#include <QFile>

#include <linux/capability.h>
#include <unistd.h>

#include <utility>

namespace voltari {

PppDialUp::PppDialUp(PppDialOptions options)
    : m_options(std::move(options)), m_files(m_options.runtimeFolder)
{
    // Entries of a client that was killed are removed; their passwords go with them.
    m_files.prepare();
}

PppDialUp::~PppDialUp()
{
    for (const auto &entry : closeAll())
        m_files.removeOptions(entry.first);
}

PppDialOptions PppDialUp::optionsFromEnvironment()
{
    PppDialOptions options;
    // A default path is overridden only when the variable is set and non-empty.
    const auto pick = [](const char *variable, QString &path) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            path = value;
    };
    pick("VOLTARI_PPPD", options.programs.pppd);
    pick("VOLTARI_PPTP", options.programs.pptp);
    pick("VOLTARI_XL2TPD", options.programs.xl2tpd);
    return options;
}

int PppDialUp::storeEntry(const DialEntry &entry)
{
    // The address goes into a command line a shell runs: anything else is refused.
    if (!IsSafeServerAddress(entry.phoneNumber))
        return dialerror::NameNotResolved;
    // Credentials pppd would cut are refused rather than sent cut.
    if (!FitsPppSecret(entry.userName) || !FitsPppSecret(entry.password))
        return dialerror::AuthenticationFailed;
    const QByteArray text = PppOptionsText(entry, m_files.hooks(entry.name), m_options.programs);
    return m_files.writeOptions(entry.name, text) ? 0 : dialerror::PortNotAvailable;
}

void PppDialUp::entryDeleted(const QString &name)
{
    m_files.removeOptions(name);
}

int PppDialUp::makeLink(const DialEntry &entry, quintptr, ProgressSink progress,
                        std::shared_ptr<DialLink> &link)
{
    // A second dial of an entry that is already dialling is refused; the handle is not used.
    if (dialling(entry.name))
        return dialerror::AlreadyDialling;
    const PppDialTarget target{entry.name, entry.phoneNumber, entry.protocol};
    link = std::make_shared<PppLink>(target, m_files, m_options.programs, std::move(progress));
    return 0;
}

int PppDialUp::readiness()
{
    if (::access(QFile::encodeName(m_options.programs.pppd).constData(), X_OK) != 0)
        return dialerror::CannotLoad;
    return MayAdministerNetwork() ? 0 : dialerror::AccessDenied;
}

// Parses the hex CapEff mask from /proc/self/status. Example: "CapEff:\t0000000000001000" gives
// 0x1000, which has bit 12 (CAP_NET_ADMIN) set, so the result is true. An unreadable file or a
// missing line gives false.
bool MayAdministerNetwork()
{
    QByteArray status;
    if (readWholeFile(QStringLiteral("/proc/self/status"), 1 << 16, &status) !=
        FileReadResult::Read)
        return false;
    for (const QByteArray &line : status.split('\n')) {
        if (!line.startsWith("CapEff:"))
            continue;
        bool ok = false;
        const quint64 effective = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (effective & (quint64(1) << CAP_NET_ADMIN)) != 0;
    }
    return false;
}

} // namespace voltari
