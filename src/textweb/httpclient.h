#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace voltari {

// Longest wait for a connection to be made (name resolution included) before a request
// fails: a host that drops everything costs this much and no more, not the kernel's two
// minutes of SYN retries. Four SYNs go out meanwhile (after 0, 1, 3 and 7 s).
inline constexpr int kHttpConnectTimeoutMs = 15000;

// How many read time-outs a whole reply may take once connected.
inline constexpr int kHttpTransferRounds = 3;

// One blocking HTTP request on a fresh connection. Shared by the GET of the helper
// object and the form POSTs of the service exchanges.
struct HttpRequest {
    QByteArray method = "GET";   // "GET" or "POST"
    QString url;
    QByteArray userAgent;
    QByteArray accept = "text/html, */*";
    QByteArray contentType;      // sent only when a body is sent
    QByteArray body;             // POST only
    int readTimeoutMs = 30000;   // longest wait for the next bytes, connect excluded
    // A reply still arriving kHttpTransferRounds × readTimeoutMs after its connection was made
    // fails as well: a body that trickles in for ever must not hold the caller for ever.
    int connectTimeoutMs = kHttpConnectTimeoutMs; // for every connection, redirects too
    qint64 maxBodyBytes = qint64{8} * 1024 * 1024;
    bool followRedirects = true; // to http and https only
};

enum class HttpFailure {
    None,
    BadUrl,        // not http/https or malformed
    Resolve,
    Connect,
    Timeout,       // no connection within connectTimeoutMs, no bytes for readTimeoutMs, or
                   // the reply not complete within kHttpTransferRounds × readTimeoutMs
    TooLarge,      // body over maxBodyBytes
    Redirect,      // too many redirects or to a scheme other than http/https
    Transport,     // reset, protocol error and the rest
};

struct HttpResponse {
    HttpFailure failure = HttpFailure::None;
    long status = 0;        // last HTTP status seen, 0 when none
    QByteArray body;
    QString error;          // short description for diagnostics, never shown to users

    bool transportOk() const { return failure == HttpFailure::None; }
    bool ok2xx() const { return transportOk() && status >= 200 && status < 300; }
};

// Follows redirects to http and https only.
HttpResponse PerformHttp(const HttpRequest &request);

// application/x-www-form-urlencoded body from ordered fields; every value is
// percent-encoded from its UTF-8 bytes.
QByteArray FormBody(const QList<QPair<QString, QString>> &fields);

// Reply bytes decoded with the build's reply code page (GBK by default).
QString DecodeReply(const QByteArray &bytes);

} // namespace voltari
