#pragma once

// Shared set-up of the login window tests: the reference back end on free ports named by
// the node host variables, a temporary registry and key, a main window, a driver that
// answers modal boxes, and a catcher of the addresses opened in the user's browser.

#include "platform/envguard.h"
#include "platform/platform.h"
#include "support/backendprocess.h"
#include "support/urlcatcher.h"

#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace voltari {

class JsonRegistryStore;
class Tfrmmain;
class Tfrmlogin;
class TForm6;

namespace test {

// What a modal message box said.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// What the update window showed, and how it was left.
struct SeenUpdateWindow {
    QString caption;
    QString message;
    QString download;
    QString cancel;
};

enum class UpdateAnswer { Download, Cancel, CloseButton };

// Polls for the active modal window: message boxes are recorded and confirmed, the update
// window is recorded and answered as told.
class ModalDriver : public QObject {
    Q_OBJECT

public:
    ModalDriver();
    std::vector<SeenBox> boxes;
    std::vector<SeenUpdateWindow> updateWindows;
    UpdateAnswer updateAnswer = UpdateAnswer::Cancel;
    // Runs when the update window appears, before it is answered.
    std::function<void()> onUpdateWindow;

private:
    void poll();
    QTimer m_timer;
};

// Receives the addresses handed to the user's browser.
class LoginGuiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A new main window (the one frmmain()).
    Tfrmmain &mainWindow();
    // A login window shown the way the user sees it (not modal: the test drives it).
    std::unique_ptr<Tfrmlogin> openLogin();
    // Types the two boxes and presses the login button.
    static void login(Tfrmlogin &window, const QString &user, const QString &password);

    // Node information answered by the check port instead of the fixture's.
    static void setNodeReply(const QString &reply);
    // Request lines the back end logged since the test began.
    QStringList requestsSinceStart() const;

    QString userString(const QString &name) const;
    quint32 userDWord(const QString &name) const;
    void putUserString(const QString &name, const QString &value);
    void putUserDWord(const QString &name, quint32 value);

    static inline BackendProcess *backend = nullptr;
    static inline QTemporaryDir *logDir = nullptr;

    QTemporaryDir dir;
    std::shared_ptr<JsonRegistryStore> registry;
    Platform savedPlatform;
    std::vector<std::unique_ptr<EnvGuard>> env;
    std::unique_ptr<Tfrmmain> main;
    std::unique_ptr<ModalDriver> modals;
    std::unique_ptr<UrlCatcher> browser;
    qint64 logOffset = 0;
};

} // namespace test
} // namespace voltari
