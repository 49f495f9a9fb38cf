#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace voltari::test {

// Catches http URLs the code under test opens in the user's browser.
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
