#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace voltari::test {

// Catches the URLs the code under test hands to the desktop: web pages, and the schemes
// that must never get there (so that a test sees them instead of the desktop opening them).
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    UrlCatcher();
    ~UrlCatcher() override;
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl &url);
};

} // namespace voltari::test
