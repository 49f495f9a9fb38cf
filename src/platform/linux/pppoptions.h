#pragma once

// What pppd (and xl2tpd for L2TP) are given for one dial: the entry's options file, the
// argument vectors and xl2tpd's configuration. Pure text; the files are written elsewhere.

#include "platform/dialupservice.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace voltari {

struct PppPrograms {
    QString pppd = QStringLiteral("/usr/sbin/pppd");
    QString pptp = QStringLiteral("/usr/sbin/pptp");
    QString xl2tpd = QStringLiteral("/usr/sbin/xl2tpd");
};

// Where one dial's hooks live: pppd runs them when the link comes up and when it ends.
struct PppHookPaths {
    QString ipUp;
    QString ipDown;
};

// A server address that may go into pppd's pty command (run by a shell) and xl2tpd's
// configuration: an IPv4 address or a host name of letters, digits, dots and hyphens.
bool IsSafeServerAddress(const QString &server);

// pppd keeps at most this many bytes of a user name or password.
inline constexpr qsizetype kMaxPppSecretBytes = 255;

// A user name or password pppd reads back whole: its word ends at a NUL byte and it cuts
// longer values, so either would dial with other credentials than given.
bool FitsPppSecret(const QString &value);

// A word as pppd's option parser reads it back: quoted, with backslash, quote and control
// characters escaped.
QByteArray PppQuoted(const QByteArray &word);

// The options file of an entry, credentials included. The server must be safe.
QByteArray PppOptionsText(const DialEntry &entry, const PppHookPaths &hooks,
                          const PppPrograms &programs);

// pppd's arguments for a PPTP dial: no secrets, only the options file.
QStringList PppdArguments(const QString &optionsFile);

// A private xl2tpd for one L2TP dial: it dials at once and runs pppd with the entry's options.
QByteArray Xl2tpdConfigText(const QString &server, const QString &optionsFile);
QStringList Xl2tpdArguments(const QString &configFile, const QString &controlFile,
                            const QString &pidFile);

} // namespace voltari
