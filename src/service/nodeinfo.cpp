/*
 * Fetches the node information from the check host or else the fallback host, takes the reply
 * apart into fields and writes them into the session together with the chosen service hosts.
 * FetchNodeInformation reports which host answered. ApplyNodeInfo passes that source to
 * ChooseServiceHosts and stores the NodeInfo that ParseNodeInfo produced.
 */
#include "service/nodeinfo.h"

#include "buildsettings.h"
#include "service/endpoints.h"
#include "shell/pas_comm.h"
#include "textweb/MYString.h"

namespace voltari {

namespace {

// The first piece of a split by the shared rule (empty leading pieces dropped).
QString firstPiece(const QString &text, const QString &separator)
{
    // value(0) gives an empty string when the split yields no piece, so an empty or separator-only
    // text returns empty.
    return SplitPieces(text, separator, 1).value(0);
}

QString hostSetting(const char *variable, const char *builtIn)
{
    // A variable set only to blanks counts as unset, and the built-in host is used.
    const QString fromEnv = qEnvironmentVariable(variable).trimmed();
    return fromEnv.isEmpty() ? QString::fromUtf8(builtIn) : fromEnv;
}

} // namespace

NodeInfo ParseNodeInfo(const QString &reply)
{
    const auto whole = NewStrings();
    whole->SetText(reply);
    const auto fields = whole->Split5(QStringLiteral("|"));

    // One helper object serves both "-" splits; SetText replaces its text before each.
    const auto part = NewStrings();
    NodeInfo info;
    part->SetText(fields[0]);
    auto sub = part->Split5(QStringLiteral("-"));
    info.clientPublicIp = sub[0];
    info.serviceIp = sub[1];

    part->SetText(fields[1]);
    sub = part->Split5(QStringLiteral("-"));
    info.serverVersion = sub[0];
    info.updateMode = sub[1];

    info.serviceHost = fields[2];
    // The "(" split runs first, then ")": "(abc)" loses its empty leading piece to give "abc)",
    // then "abc"; a field without parentheses stays whole.
    info.updateUrl = firstPiece(firstPiece(fields[3], QStringLiteral("(")), QStringLiteral(")"));
    info.routeListOffered = fields[4];
    return info;
}

QString NodeCheckHost()
{
    return hostSetting("VOLTARI_CHECK_HOST", build::kCheckHost);
}

QString NodeFallbackHost()
{
    return hostSetting("VOLTARI_FALLBACK_HOST", build::kFallbackHost);
}

NodeReply FetchNodeInformation()
{
    const auto f = NewStrings();
    // An empty reply counts as no answer, whatever the cause, and moves on to the fallback host.
    QString text = f->FetchUrl(ServiceUrl(NodeCheckHost(), Endpoint::NetCheck, 0), true);
    if (!text.isEmpty())
        return {NodeSource::CheckHost, text};
    text = f->FetchUrl(ServiceUrl(NodeFallbackHost(), Endpoint::NetCheck, 0), true);
    if (!text.isEmpty())
        return {NodeSource::FallbackHost, text};
    // Neither host answered: source None and empty text.
    return {};
}

ServiceHosts ChooseServiceHosts(NodeSource source, const QString &namedHost,
                                const QString &fallbackHost)
{
    // Only a fallback answer swaps the roles; None is treated like CheckHost, keeping the named
    // host first.
    if (source == NodeSource::FallbackHost)
        return {fallbackHost, namedHost};
    return {namedHost, fallbackHost};
}

void ApplyNodeInfo(const NodeInfo &info, NodeSource source, const QString &fallbackHost)
{
    SessionState &s = Session();
    s.ClientPublicIp = info.clientPublicIp;
    s.ServiceIp = info.serviceIp;
    s.ServerVersion = info.serverVersion;
    s.UpdateMode = info.updateMode;
    s.UpdateUrl = info.updateUrl;
    s.RouteListOffered = info.routeListOffered;
    const ServiceHosts hosts = ChooseServiceHosts(source, info.serviceHost, fallbackHost);
    s.ServiceHost = hosts.serviceHost;
    s.AltServiceHost = hosts.altServiceHost;
}

} // namespace voltari
