#pragma once

// What the main window's menus, boxes and first show say and open.

#include <QString>

namespace voltari {

struct MessageText {
    QString caption;
    QString text;
};

// The About box of the main and tray menus.
MessageText AboutBox(int languageCode);

// The question asked before closing while the link is up.
QString CloseWhileConnectedQuestion(int languageCode);

enum class HelpPage { Tutorial, Faq, Readme, News };
// Help pages on the help host (opened in the user's browser).
QString HelpPageUrl(HelpPage page);
// The account query page (hidden menu item).
QString AccountQueryUrl();

// The banner and news pages of the main window, on the service host.
QString MainBannerUrl(const QString &serviceHost);
QString MainNewsUrl(const QString &serviceHost);

// n random decimal digits, each 0 to 9.
QString RandomDigits(int n);

} // namespace voltari
