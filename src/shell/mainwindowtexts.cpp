/*
 * Builds the main window's language-dependent texts and the addresses of its pages. DisplayText
 * picks the English or Chinese variant by the given language code. Every address comes from
 * PageUrl, joining a host with a fixed path.
 */
#include "shell/mainwindowtexts.h"

#include "buildsettings.h"
#include "service/endpoints.h"
#include "shell/language.h"

#include <QRandomGenerator>

namespace voltari {

MessageText AboutBox(int languageCode)
{
    return {DisplayText(languageCode, u"About", u"关于"),
            DisplayText(languageCode, u"QX Network Client v2.5", u"Voltari网络加速器 v2.5")};
}

QString CloseWhileConnectedQuestion(int languageCode)
{
    return DisplayText(languageCode, u"Network is connected, are you sure you want to close it?",
                       u"VPN正在连接,关闭将断开VPN连接,您确定要关闭吗");
}

QString HelpPageUrl(HelpPage page)
{
    // The tutorial keeps this default path. The switch covers every HelpPage value, so path is
    // always set.
    const char16_t *path = u"/kvclient162/help.htm";
    switch (page) {
    case HelpPage::Tutorial:
        break;
    case HelpPage::Faq:
        path = u"/kvclient162/qa.htm";
        break;
    case HelpPage::Readme:
        path = u"/kvclient162/user.htm";
        break;
    case HelpPage::News:
        path = u"/kvclient162/gg.htm";
        break;
    }
    return PageUrl(QString::fromUtf8(build::kHelpHost), QString::fromUtf16(path));
}

QString AccountQueryUrl()
{
    return PageUrl(QString::fromUtf8(build::kAccountQueryHost), QString::fromUtf16(kServicePath));
}

QString MainBannerUrl(const QString &serviceHost)
{
    return PageUrl(serviceHost, QStringLiteral("/qxclient25/maintop.htm"));
}

QString MainNewsUrl(const QString &serviceHost)
{
    return PageUrl(serviceHost, QStringLiteral("/qxclient25/news.htm"));
}

QString RandomDigits(int n)
{
    QString digits;
    digits.reserve(n);
    // Each digit is drawn on its own from the global generator, uniformly from 0 to 9; for n = 3
    // the result could be "407".
    for (int i = 0; i < n; ++i)
        digits.append(QChar(u'0' + char16_t(QRandomGenerator::global()->bounded(10))));
    return digits;
}

} // namespace voltari
