/*
 * Builds the back end's request URLs from a page table indexed by the Endpoint enum. PageName
 * picks a page's language variant, and ServiceUrl puts that page under the fixed service path on a
 * host. LineListUrl and AccountUrlsFor build their URLs on top of these. PageUrl joins a host and
 * any path.
 */
#include "service/endpoints.h"

#include "shell/language.h"

#include <QUrl>

namespace voltari {

namespace {
// Rows are read by int(endpoint), so their order must match the Endpoint enum, from NetCheck to
// PasswordChange.
constexpr EndpointInfo kEndpoints[] = {
    {u"netcheckqx25.php", false, 0, false},
    {u"usercheckqx25.php", true, 2000, true},
    {u"vpnlistqx25.php", false, 0, true},
    {u"flushvpnlistqx25.php", false, 0, true},
    {u"routelistqx25.php", false, 0, true},
    {u"statuscheckqx25.php", true, 2000, false},
    {u"ipcheckqx25.php", true, 4000, false},
    {u"datecheckqx25.php", true, 2000, true},
    {u"user_self_new_saveqx25.php", true, 2000, false},
    {u"reckon_new_saveqx25.php", true, 2000, false},
    {u"mypass_saveqx25.php", true, 2000, false},
};
} // namespace

const EndpointInfo &endpointInfo(Endpoint endpoint)
{
    return kEndpoints[int(endpoint)];
}

QString PageName(Endpoint endpoint, int languageCode)
{
    const EndpointInfo &info = endpointInfo(endpoint);
    QString page = QString::fromUtf16(info.page);
    if (!info.hasVariants)
        return page;
    // The suffix goes before the last dot. For example, "usercheckqx25.php" becomes
    // "usercheckqx25_en.php" for English, and any other language code keeps the plain name.
    const qsizetype dot = page.lastIndexOf(u'.');
    if (languageCode == LanguageEnglish)
        page.insert(dot, u"_en");
    else if (languageCode == LanguageTraditional)
        page.insert(dot, u"_tw");
    return page;
}

QString ServiceUrl(const QString &host, Endpoint endpoint, int languageCode, const QString &query)
{
    return QStringLiteral("http://") + host + QString::fromUtf16(kServicePath) +
           PageName(endpoint, languageCode) + query;
}

QString LineListUrl(const QString &host, const QString &viewKey, const QString &userName,
                    int languageCode, bool refresh)
{
    // toPercentEncoding encodes the trimmed name's UTF-8 bytes, so spaces and non-ASCII letters
    // arrive as %XX sequences.
    const QString name = QString::fromLatin1(QUrl::toPercentEncoding(userName.trimmed()));
    // The refresh flag only switches the page; the query, with its doubled "&&", is the same for
    // both.
    return ServiceUrl(host, refresh ? Endpoint::FlushVpnList : Endpoint::VpnList, languageCode,
                      QStringLiteral("?viewstr=") + viewKey + QStringLiteral("&&viewuser=") + name);
}

QString PageUrl(const QString &host, const QString &path)
{
    return QStringLiteral("http://") + host + path;
}

AccountUrls AccountUrlsFor(const QString &serviceHost)
{
    const QString base = QStringLiteral("http://") + serviceHost + QString::fromUtf16(kServicePath);
    // The order follows the AccountUrls fields; the fourth URL is the service path itself with no
    // page.
    return {base + QStringLiteral("user_self_new_saveqx25.php"),
            base + QStringLiteral("reckon_new_saveqx25.php"),
            base + QStringLiteral("mypass_saveqx25.php"), base};
}

} // namespace voltari
