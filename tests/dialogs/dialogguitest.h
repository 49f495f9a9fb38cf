#pragma once

// Shared set-up of the account window tests: the reference back end on free ports with the
// session's account URLs pointing at it, a driver that answers modal boxes and fills the
// account windows it finds, and a catcher of the addresses handed to the user's browser.

#include "support/backendprocess.h"
#include "support/urlcatcher.h"

#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;

namespace voltari::test {

// What a modal message box said.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Polls for the active modal window. Message boxes are recorded and confirmed with OK;
// any other modal dialog is handed to onDialog once each time it is shown, from the event
// loop (so that what the callback clicks may open boxes of its own).
class ModalDriver : public QObject {
    Q_OBJECT

public:
    ModalDriver();
    std::vector<SeenBox> boxes;
    std::function<void(QDialog *)> onDialog;

private:
    void poll();
    QTimer m_timer;
    QList<QPointer<QDialog>> m_handed;
};

// Receives the addresses handed to the user's browser.
class AccountDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A window shown the way the user sees it, not modal: the test drives it.
    template <typename Window> std::unique_ptr<Window> open()
    {
        auto window = std::make_unique<Window>();
        window->show();
        EXPECT_TRUE(waitExposed(window.get()));
        return window;
    }
    static bool waitExposed(QWidget *window);

    // Clicks the button and returns the boxes it brought up.
    std::vector<SeenBox> click(QAbstractButton *button);

    // The login's user check against the back end, as the login window sends it.
    static QString userCheck(const QString &user, const QString &password);
    // Whether the back end logged a request for the page since the test began.
    bool requested(const QString &page) const;
    // Makes the back end answer the page with exactly this body.
    static void answerWith(const QString &page, const QString &body);

    static inline BackendProcess *backend = nullptr;
    static inline QTemporaryDir *logDir = nullptr;

    std::unique_ptr<ModalDriver> modals;
    std::unique_ptr<UrlCatcher> browser;
    qint64 logOffset = 0;
};

inline constexpr const char16_t *kAppTitle = u"Voltari网络加速器 v2.5";
inline constexpr const char16_t *kRegisterPage = u"/sysadmin/useradmin/user_self_new_saveqx25.php";
inline constexpr const char16_t *kRechargePage = u"/sysadmin/useradmin/reckon_new_saveqx25.php";
inline constexpr const char16_t *kPasswordPage = u"/sysadmin/useradmin/mypass_saveqx25.php";

QString FixturePath(const char *name);

} // namespace voltari::test
