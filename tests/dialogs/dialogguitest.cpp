/*
 * Sets up the shared fixture of the account window tests. One back end process and its log folder
 * live for the whole suite; each test resets the back end, points the session's account URLs at it
 * and gets a fresh ModalDriver and UrlCatcher. ModalDriver polls every 10 ms for the active modal
 * window: it records message boxes and confirms them, and hands each other dialog to its callback
 * once per showing from a queued call. The helpers send a user check straight to the back end,
 * read only the log written since the test began, and set a page's reply body.
 */
#include "dialogguitest.h"

#include "service/endpoints.h"
#include "service/exchange.h"
#include "shell/language.h"
#include "shell/pas_comm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;

namespace voltari::test {

QString FixturePath(const char *name)
{
    // Joins the fixture folder, fixed at build time, with the file name.
    return QStringLiteral(VOLTARI_DIALOG_FIXTURES "/") + QLatin1String(name);
}

ModalDriver::ModalDriver()
{
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
    m_timer.start();
}

void ModalDriver::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    // Nothing is done while no modal window, or only a hidden one, is active.
    if (!modal || !modal->isVisible())
        return;
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        // The box is recorded before the OK click, while its title, text and icon are still there.
        boxes.push_back({box->windowTitle(), box->text(), box->icon()});
        box->button(QMessageBox::Ok)->click();
        return;
    }
    auto *dialog = qobject_cast<QDialog *>(modal);
    // Dialogs are skipped when no callback is set or when this showing was already handed.
    if (!dialog || !onDialog || m_handed.contains(dialog))
        return;
    m_handed.append(dialog);
    // A window is handed once per showing: one shown again is handed again.
    connect(
        dialog, &QDialog::finished, this, [this, dialog] { m_handed.removeAll(dialog); },
        Qt::SingleShotConnection);
    // Not from inside this timer: a timer does not fire again while its own slot runs,
    // and the callback's clicks open boxes that this timer must answer.
    QTimer::singleShot(0, this, [this, guard = QPointer<QDialog>(dialog)] {
        // The QPointer guard skips the callback if the dialog was destroyed before the queued call
        // ran.
        if (guard)
            onDialog(guard);
    });
}

void AccountDialogTest::SetUpTestSuite()
{
    // Created once per suite and kept across its tests; TearDownTestSuite deletes both.
    logDir = new QTemporaryDir;
    backend = new BackendProcess;
    backend->setLogFile(logDir->filePath(u"backend.log"_s));
    QString error;
    ASSERT_TRUE(backend->start(FixturePath("accounts.json"), &error)) << error.toStdString();
}

void AccountDialogTest::TearDownTestSuite()
{
    delete backend;
    backend = nullptr;
    delete logDir;
    logDir = nullptr;
}

void AccountDialogTest::SetUp()
{
    ASSERT_NE(backend, nullptr);
    // Each test starts from a reset back end and notes the log's size, so requested reads only
    // what was logged after this point.
    ASSERT_TRUE(backend->reset());
    logOffset = QFileInfo(logDir->filePath(u"backend.log"_s)).size();
    ResetSession();
    // As a login against this back end would have left them.
    const AccountUrls urls = AccountUrlsFor(backend->checkHost());
    Session().RegisterUrl = urls.registerUrl;
    Session().RechargeUrl = urls.rechargeUrl;
    Session().PasswordUrl = urls.passwordUrl;
    Session().AccountPagesUrl = urls.accountPagesUrl;
    SetAppTitle(QString::fromUtf16(kAppTitle));
    modals = std::make_unique<ModalDriver>();
    browser = std::make_unique<UrlCatcher>();
}

void AccountDialogTest::TearDown()
{
    modals.reset();
    browser.reset();
    ResetSession();
}

bool AccountDialogTest::waitExposed(QWidget *window)
{
    return QTest::qWaitForWindowExposed(window);
}

std::vector<SeenBox> AccountDialogTest::click(QAbstractButton *button)
{
    // Boxes seen before the click are skipped: with 2 earlier boxes and 3 afterwards, the slice
    // from index 2 returns the one new box.
    const size_t before = modals->boxes.size();
    QTest::mouseClick(button, Qt::LeftButton);
    return {modals->boxes.begin() + std::ptrdiff_t(before), modals->boxes.end()};
}

QString AccountDialogTest::userCheck(const QString &user, const QString &password)
{
    const PostResult result = PostForm(ServiceUrl(backend->checkHost(), Endpoint::UserCheck, 0),
                                       {{u"UserID"_s, user}, {u"Upassword"_s, password}}, 2000);
    // A failed request gives a marker text instead of an empty string, so it cannot pass for an
    // empty reply.
    return result.ok ? result.reply : u"(request failed)"_s;
}

bool AccountDialogTest::requested(const QString &page) const
{
    QFile log(logDir->filePath(u"backend.log"_s));
    // A log that cannot be opened counts as no request.
    if (!log.open(QIODevice::ReadOnly))
        return false;
    log.seek(logOffset);
    return QString::fromUtf8(log.readAll()).contains(page);
}

void AccountDialogTest::answerWith(const QString &page, const QString &body)
{
    // The fault on the check host makes the back end answer the page with this body.
    ASSERT_TRUE(backend->setFault(u"check"_s, page, u"body"_s, 0, body));
}

} // namespace voltari::test
