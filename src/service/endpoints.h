#pragma once

// Request URLs of the back end: every service page lies under one path; some pages
// exist in three language variants.

#include <QList>
#include <QPair>
#include <QString>

namespace voltari {

inline constexpr const char16_t *kServicePath = u"/sysadmin/useradmin/";

enum class Endpoint {
    NetCheck,      // node information, GET
    UserCheck,     // POST, 2000 ms
    VpnList,       // GET
    FlushVpnList,  // GET
    RouteList,     // GET
    StatusCheck,   // POST, 2000 ms
    IpCheck,       // POST, 4000 ms
    DateCheck,     // POST, 2000 ms
    Register,      // POST, 2000 ms
    Recharge,      // POST, 2000 ms
    PasswordChange // POST, 2000 ms
};

struct EndpointInfo {
    const char16_t *page;  // plain page name
    bool post;
    int readTimeoutMs;     // POST only; GETs use the helper object's 30000 ms
    bool hasVariants;      // "_en" / "_tw" pages exist
};

const EndpointInfo &endpointInfo(Endpoint endpoint);

// "page_en.php" for language 2, "page_tw.php" for 3, the plain name otherwise
// (and always for pages without variants).
QString PageName(Endpoint endpoint, int languageCode);

// "http://" + host + "/sysadmin/useradmin/" + page (+ query, appended as given).
QString ServiceUrl(const QString &host, Endpoint endpoint, int languageCode,
                   const QString &query = QString());

// The line list (or its refresh) for a user: "?viewstr=" + key + "&&viewuser=" + name,
// the name trimmed and percent-encoded from UTF-8.
QString LineListUrl(const QString &host, const QString &viewKey, const QString &userName,
                    int languageCode, bool refresh);

// "http://" + host + path for the static pages opened in browsers.
QString PageUrl(const QString &host, const QString &path);

// The four account URLs set after a successful login.
struct AccountUrls {
    QString registerUrl;
    QString rechargeUrl;
    QString passwordUrl;
    QString accountPagesUrl;
};
AccountUrls AccountUrlsFor(const QString &serviceHost);

} // namespace voltari
