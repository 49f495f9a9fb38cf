#pragma once

// Node information: the first exchange of a login. The check host is asked first, the
// fallback service host when it gives nothing; the reply names the service host.

#include <QString>

namespace voltari {

// The reply's five "|" fields, taken apart. Missing fields and sub-fields are empty.
struct NodeInfo {
    QString clientPublicIp;   // field 1 before "-" (the whole field without "-")
    QString serviceIp;        // field 1 after "-"
    QString serverVersion;    // field 2 before "-"
    QString updateMode;       // field 2 after "-"
    QString serviceHost;      // field 3, host with optional ":" port
    QString updateUrl;        // field 4 between "(" and ")", or the whole field
    QString routeListOffered; // field 5
};

NodeInfo ParseNodeInfo(const QString &reply);

// The hosts asked for node information: the build settings, unless VOLTARI_CHECK_HOST or
// VOLTARI_FALLBACK_HOST name others (tests point them at a back end on free ports).
QString NodeCheckHost();
QString NodeFallbackHost();

enum class NodeSource { None, CheckHost, FallbackHost };

struct NodeReply {
    NodeSource source = NodeSource::None; // None: neither host answered
    QString text;
};

// GET of the node-information page on the check host, then on the fallback host.
NodeReply FetchNodeInformation();

struct ServiceHosts {
    QString serviceHost;
    QString altServiceHost;
};

// The host that answered becomes the service host; the other known one the alternative.
ServiceHosts ChooseServiceHosts(NodeSource source, const QString &namedHost,
                                const QString &fallbackHost);

// Writes the parsed node information and the chosen hosts into the session.
void ApplyNodeInfo(const NodeInfo &info, NodeSource source, const QString &fallbackHost);

} // namespace voltari
