#include "platform/linux/pppoptions.h"

#include <QRegularExpression>

#include <arpa/inet.h>

namespace voltari {
namespace {

void line(QByteArray &text, const char *option)
{
    text += option;
    text += '\n';
}

void line(QByteArray &text, const char *option, const QString &value)
{
    text += option;
    text += ' ';
    text += PppQuoted(value.toUtf8());
    text += '\n';
}

} // namespace

bool IsSafeServerAddress(const QString &server)
{
    if (server.isEmpty() || server.size() > 253)
        return false;
    // inet_pton stops at a NUL: "1.2.3.4\0; reboot" must not pass as its address part.
    if (server.contains(QChar(0)))
        return false;
    in_addr address{};
    if (::inet_pton(AF_INET, server.toLatin1().constData(), &address) == 1)
        return true;
    // \z, not $: "$" also matches before a final line break, which the shell would obey.
    static const QRegularExpression name(
        QStringLiteral("\\A[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*"
                       "[A-Za-z0-9])?)*\\z"));
    return name.match(server).hasMatch();
}

bool FitsPppSecret(const QString &value)
{
    const QByteArray bytes = value.toUtf8();
    return bytes.size() <= kMaxPppSecretBytes && !bytes.contains('\0');
}

QByteArray PppQuoted(const QByteArray &word)
{
    QByteArray quoted = "\"";
    for (const char c : word) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (u < 0x20 || u == 0x7f) {
            // Always three octal digits, so a following digit is not read into the escape.
            quoted += '\\';
            quoted += char('0' + ((u >> 6) & 7));
            quoted += char('0' + ((u >> 3) & 7));
            quoted += char('0' + (u & 7));
        } else {
            quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}

QByteArray PppOptionsText(const DialEntry &entry, const PppHookPaths &hooks,
                          const PppPrograms &programs)
{
    QByteArray text = "# Dial entry: read by pppd once, when the dial starts.\n";
    // The server is not asked to authenticate itself; the addresses come from the server.
    line(text, "noauth");
    line(text, "noipdefault");
    if (entry.remoteDefaultGateway)
        line(text, "defaultroute");
    line(text, "refuse-eap");
    if (!entry.allowPap)
        line(text, "refuse-pap");
    if (!entry.allowChap)
        line(text, "refuse-chap");
    if (!entry.allowMsChap)
        line(text, "refuse-mschap");
    if (!entry.allowMsChap2)
        line(text, "refuse-mschap-v2");
    // Strong encryption demands 128-bit MPPE; otherwise MPPE is used when the server offers it.
    if (entry.strongEncryption)
        line(text, "require-mppe-128");
    if (!entry.headerCompression)
        line(text, "novj");
    // MPPE leaves no room for pppd's other compressors (the system's own is not in pppd).
    line(text, "nobsdcomp");
    line(text, "nodeflate");
    // A silent server ends the link after 30 s instead of never.
    line(text, "lcp-echo-interval 10");
    line(text, "lcp-echo-failure 3");
    line(text, "ip-up-script", hooks.ipUp);
    line(text, "ip-down-script", hooks.ipDown);
    if (entry.protocol == DialProtocol::Pptp) {
        line(text, "pty",
             programs.pptp + QStringLiteral(" ") + entry.phoneNumber +
                 QStringLiteral(" --nolaunchpppd"));
    }
    line(text, "user", entry.userName);
    line(text, "password", entry.password);
    return text;
}

QStringList PppdArguments(const QString &optionsFile)
{
    return {QStringLiteral("file"), optionsFile, QStringLiteral("nodetach")};
}

QByteArray Xl2tpdConfigText(const QString &server, const QString &optionsFile)
{
    QByteArray text = "[global]\naccess control = no\n\n[lac dial]\n";
    text += "lns = " + server.toUtf8() + '\n';
    text += "pppoptfile = " + optionsFile.toUtf8() + '\n';
    text += "autodial = yes\nredial = no\nlength bit = yes\nrequire authentication = no\n";
    return text;
}

QStringList Xl2tpdArguments(const QString &configFile, const QString &controlFile,
                            const QString &pidFile)
{
    return {QStringLiteral("-D"), QStringLiteral("-c"), configFile, QStringLiteral("-C"),
            controlFile,          QStringLiteral("-p"), pidFile};
}

} // namespace voltari
