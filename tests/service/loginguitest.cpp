/*
 * Support for the login window tests: one back end process serves a fixture for the whole suite,
 * and each test gets fresh environment variables, a JSON registry and a key file installed as the
 * platform. SetUpTestSuite must run first; SetUp then resets the back end and notes the log size,
 * so requestsSinceStart sees only this test's requests. ModalDriver answers modal dialogs from a
 * 10 ms timer and records what they showed. The other helpers type credentials, set the back end's
 * node reply and read or write the preferences in the registry.
 */
#include "loginguitest.h"

#include "platform/linux/jsonregistrystore.h"
#include "platform/linux/sodiumdataprotection.h"
#include "service/Unit6.h"
#include "service/pas_frmlogin.h"
#include "shell/language.h"
#include "shell/loginprefs.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"
#include "textweb/MYString.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace voltari::test {

namespace {
const QString kFixture = QStringLiteral(VOLTARI_TEST_FIXTURES "/service.json");
const QString kPrefsKey = QString::fromUtf16(kPreferencesKey);
} // namespace

ModalDriver::ModalDriver()
{
    // A modal dialog runs its own event loop, and the timer still fires inside it, so the driver
    // can answer dialogs that block the test's call.
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
    m_timer.start();
}

void ModalDriver::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    // No dialog yet, or not shown yet: the next tick tries again.
    if (!modal || !modal->isVisible())
        return;
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        boxes.push_back({box->windowTitle(), box->text(), box->icon()});
        box->button(QMessageBox::Ok)->click();
    } else if (auto *update = qobject_cast<TForm6 *>(modal)) {
        updateWindows.push_back({update->windowTitle(), update->sLabel1->text(),
                                 update->sButton1->text(), update->sButton2->text()});
        if (onUpdateWindow)
            onUpdateWindow();
        switch (updateAnswer) {
        case UpdateAnswer::Download:
            update->sButton1->click();
            break;
        case UpdateAnswer::Cancel:
            update->sButton2->click();
            break;
        // Closes the window without clicking either button.
        case UpdateAnswer::CloseButton:
            update->close();
            break;
        }
    }
}

void LoginGuiTest::SetUpTestSuite()
{
    // Both stay alive for the whole suite; the back end logs to a file so requestsSinceStart can
    // read its requests.
    logDir = new QTemporaryDir;
    backend = new BackendProcess;
    backend->setLogFile(logDir->filePath(u"backend.log"_s));
    QString error;
    ASSERT_TRUE(backend->start(kFixture, &error)) << error.toStdString();
}

void LoginGuiTest::TearDownTestSuite()
{
    delete backend;
    // Set to null so SetUp's check fails after the suite has ended.
    backend = nullptr;
    delete logDir;
    logDir = nullptr;
}

void LoginGuiTest::SetUp()
{
    ASSERT_NE(backend, nullptr);
    ASSERT_TRUE(backend->reset());
    // Log size before this test; requestsSinceStart reads only from here on.
    logOffset = QFileInfo(logDir->filePath(u"backend.log"_s)).size();
    ResetSession();

    // Each EnvGuard puts its variable back when destroyed; env.clear() in TearDown does that.
    env.push_back(std::make_unique<EnvGuard>("VOLTARI_CHECK_HOST", backend->checkHost().toUtf8()));
    env.push_back(
        std::make_unique<EnvGuard>("VOLTARI_FALLBACK_HOST", backend->fallbackHost().toUtf8()));
    // The banners are not what these tests look at.
    env.push_back(std::make_unique<EnvGuard>("VOLTARI_NO_WEBENGINE", QByteArray("1")));

    registry =
        std::make_shared<JsonRegistryStore>(dir.filePath(u"user"_s), dir.filePath(u"machine"_s));
    Platform testPlatform;
    testPlatform.registry = registry;
    testPlatform.protection = std::make_shared<SodiumDataProtection>(
        SodiumDataProtection::Options{dir.filePath(u"protection.key"_s), false});
    // installPlatform returns the previous platform, which TearDown puts back.
    savedPlatform = installPlatform(testPlatform);

    // Closing the main window in a test must not end the test process.
    Tfrmmain::setExitProcessOnClose(false);
    SetAppTitle(u"Voltari网络加速器 v2.5"_s);
    modals = std::make_unique<ModalDriver>();
    browser = std::make_unique<UrlCatcher>();
}

void LoginGuiTest::TearDown()
{
    // Windows and drivers go first, while the test platform is still installed.
    main.reset();
    modals.reset();
    browser.reset();
    installPlatform(savedPlatform);
    env.clear();
    ResetSession();
}

Tfrmmain &LoginGuiTest::mainWindow()
{
    // Made on first use, so tests that never need it never build it; reused for the rest of the
    // test.
    if (!main)
        main = std::make_unique<Tfrmmain>();
    return *main;
}

std::unique_ptr<Tfrmlogin> LoginGuiTest::openLogin()
{
    auto window = std::make_unique<Tfrmlogin>();
    window->show();
    // Clicks and keys are sent only once the window is actually exposed.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
}

void LoginGuiTest::login(Tfrmlogin &window, const QString &user, const QString &password)
{
    // keyClicks adds to what is already there, so any saved user name is cleared first.
    window.edt_user->clear();
    window.edt_pass->clear();
    QTest::keyClicks(window.edt_user, user);
    QTest::keyClicks(window.edt_pass, password);
    QTest::mouseClick(window.btn_login, Qt::LeftButton);
}

void LoginGuiTest::setNodeReply(const QString &reply)
{
    ASSERT_TRUE(backend->setFault(u"check"_s, u"/sysadmin/useradmin/netcheckqx25.php"_s, u"body"_s,
                                  0, reply));
}

QStringList LoginGuiTest::requestsSinceStart() const
{
    // The back end logs a request after answering it: one more request, whose line is
    // awaited, lets the lines of the earlier ones arrive.
    static int settles = 0;
    // A static counter makes each marker unique, so the second call awaits /__settle2 and no
    // earlier line can satisfy it.
    const QString marker = u"/__settle%1"_s.arg(++settles);
    FetchUrlText(u"http://"_s + backend->checkHost() + marker);
    QElapsedTimer clock;
    clock.start();
    QStringList lines;
    do {
        QFile log(logDir->filePath(u"backend.log"_s));
        if (log.open(QIODevice::ReadOnly)) {
            log.seek(logOffset);
            lines = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
        }
        for (const QString &line : std::as_const(lines))
            if (line.contains(marker + u' '))
                return lines;
        QTest::qWait(10);
    } while (clock.elapsed() < 5000);
    // On a timeout the test fails, but the lines found so far are still returned.
    ADD_FAILURE() << "the back end did not log " << marker.toStdString();
    return lines;
}

QString LoginGuiTest::userString(const QString &name) const
{
    return registry->readString(RegistryHive::CurrentUser, kPrefsKey, name);
}

quint32 LoginGuiTest::userDWord(const QString &name) const
{
    return registry->readDWord(RegistryHive::CurrentUser, kPrefsKey, name);
}

void LoginGuiTest::putUserString(const QString &name, const QString &value)
{
    // A fresh registry directory may not have the key yet, so it is created before writing.
    registry->createKey(RegistryHive::CurrentUser, kPrefsKey);
    registry->writeString(RegistryHive::CurrentUser, kPrefsKey, name, value);
}

void LoginGuiTest::putUserDWord(const QString &name, quint32 value)
{
    registry->createKey(RegistryHive::CurrentUser, kPrefsKey);
    registry->writeDWord(RegistryHive::CurrentUser, kPrefsKey, name, value);
}

} // namespace voltari::test
