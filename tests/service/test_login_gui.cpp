// The login window against the reference back end: every way a login can end.
#include "loginguitest.h"

#include "platform/linux/jsonregistrystore.h"
#include "platform/linux/sodiumdataprotection.h"
#include "service/credentials.h"
#include "service/loginnotices.h"
#include "service/loginpages.h"
#include "service/pas_frmlogin.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"
#include "textweb/codecs.h"
#include "textweb/inidocument.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

// Drives the login window from openLogin through login() against a reference back end that has two
// hosts, "check" and "fallback". setFault makes a given page on a host fail, and setNodeReply sets
// the reply that describes the nodes. Each test reads the outcome from several places: the message
// boxes and update windows the modals recorder kept, the addresses handed to the browser recorder,
// Session(), the main window's labels and lists, the saved user preferences, and the request log.
// Tests that loop over cases call ResetSession and clear the recorders first, so each case starts
// with nothing carried over.
const QString kNetCheck = u"/sysadmin/useradmin/netcheckqx25.php"_s;
const QString kUserCheck = u"/sysadmin/useradmin/usercheckqx25.php"_s;
const QString kTitle = u"Voltari网络加速器 v2.5"_s;
const QString kNetworkZh = u"服务器繁忙或此时网络质量差，请重新尝试连接或稍后再试"_s;
// The download address put into the node reply, which the browser recorder must receive exactly
// when a download is opened.
const QString kUpdateUrl = u"http://127.0.0.1:9/voltari-2.6.exe"_s;

using LoginGui = test::LoginGuiTest;

// A log line matches when it starts with the host label and a space and contains the page anywhere
// in it. The match is a substring match, so "usercheck" also matches the English page
// "usercheckqx25_en.php".
bool anyRequest(const QStringList &lines, const QString &port, const QString &page)
{
    for (const QString &line : lines)
        if (line.startsWith(port + u' ') && line.contains(page))
            return true;
    return false;
}

TEST_F(LoginGui, EmptyFieldsAreRefusedWithAWarningAndTheFocusMoves)
{
    mainWindow();
    auto w = openLogin();

    // An empty user name is refused first and then an empty password. Each refusal gives one
    // warning box and leaves the focus on the field at fault, which is why the focus ends on the
    // password.
    login(*w, {}, u"demo123"_s);
    login(*w, u"demo"_s, {});
    ASSERT_EQ(modals->boxes.size(), 2u);
    EXPECT_EQ(modals->boxes[0].text, u"账号不能为空"_s);
    EXPECT_EQ(modals->boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(modals->boxes[0].title, kTitle);
    EXPECT_EQ(modals->boxes[1].text, u"密码必须输入"_s);
    EXPECT_EQ(modals->boxes[1].icon, QMessageBox::Warning);
    EXPECT_EQ(w->focusWidget(), w->edt_pass);

    // Only the index is changed, yet the next box is English. With both fields empty only the name
    // is reported, because the name is checked before the password.
    w->lang->setCurrentIndex(1);
    login(*w, {}, {});
    ASSERT_EQ(modals->boxes.size(), 3u);
    EXPECT_EQ(modals->boxes[2].text, u"The user name cannot be empty"_s);
    EXPECT_EQ(w->focusWidget(), w->edt_user);

    EXPECT_TRUE(w->isVisible());
    // No net check reached the check host, so a refusal happens before any exchange with the
    // network.
    EXPECT_FALSE(anyRequest(requestsSinceStart(), u"check"_s, u"netcheck"_s));
}

TEST_F(LoginGui, EnterRunsTheLoginAndEscapeClosesTheWindow)
{
    mainWindow();
    auto w = openLogin();
    QTest::keyClicks(w->edt_user, u"demo"_s);
    // Return in the name field runs the login just as the button does, and the missing password is
    // refused.
    QTest::keyClick(w->edt_user, Qt::Key_Return);
    ASSERT_EQ(modals->boxes.size(), 1u);
    EXPECT_EQ(modals->boxes[0].text, u"密码必须输入"_s);

    QTest::keyClick(w->edt_user, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(Session().LoggedIn);
}

TEST_F(LoginGui, NodeInformationComesFromTheFallbackHostWhenTheCheckHostIsDown)
{
    // With the net check down on the check host, the node request moves to the fallback host and
    // the user check follows it. The session's host becomes the fallback host.
    ASSERT_TRUE(backend->setFault(u"check"_s, kNetCheck, u"down"_s));
    Tfrmmain &m = mainWindow();
    auto w = openLogin();
    login(*w, u"demo"_s, u"demo123"_s);

    EXPECT_TRUE(modals->boxes.empty());
    EXPECT_TRUE(Session().LoggedIn);
    EXPECT_EQ(Session().ServiceHost, backend->fallbackHost());
    EXPECT_FALSE(w->isVisible());
    const QStringList log = requestsSinceStart();
    EXPECT_TRUE(anyRequest(log, u"fallback"_s, u"netcheckqx25.php"_s));
    EXPECT_TRUE(anyRequest(log, u"fallback"_s, u"usercheckqx25.php"_s));
    EXPECT_EQ(m.localiplabel->text(), u"本地IP为：127.0.0.1"_s);
}

TEST_F(LoginGui, NoNodeInformationShowsTheNetworkMessageAndHidesTheStatus)
{
    ASSERT_TRUE(backend->setFault(u"check"_s, kNetCheck, u"down"_s));
    ASSERT_TRUE(backend->setFault(u"fallback"_s, kNetCheck, u"empty"_s));
    mainWindow();
    auto w = openLogin();
    QString labelDuringWait;
    // A zero-delay timer fires only once login() lets the event loop run, so it samples Label3
    // while the exchange is pending, not after it has ended.
    QTimer::singleShot(0, w.get(), [&] { labelDuringWait = w->Label3->text(); });
    login(*w, u"demo"_s, u"demo123"_s);

    // The waiting text was painted before the first request.
    EXPECT_EQ(labelDuringWait, u"请稍候，正在向主节点获取连接信息......"_s);
    ASSERT_EQ(modals->boxes.size(), 1u);
    EXPECT_EQ(modals->boxes[0].text, kNetworkZh);
    EXPECT_EQ(modals->boxes[0].icon, QMessageBox::Information);
    EXPECT_FALSE(w->Label3->isVisible());
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(Session().LoggedIn);
    // An empty node reply from the fallback ends the login before any user check is sent.
    EXPECT_FALSE(anyRequest(requestsSinceStart(), u"check"_s, u"usercheck"_s));
}

TEST_F(LoginGui, NodeInformationWithOnlyTwoFieldsLeavesNoServiceHost)
{
    // The alternative host is the fallback host: with it out of service too the user check
    // cannot be sent anywhere.
    setNodeReply(u"127.0.0.1-127.0.0.1|2.5-1"_s);
    // Unlike the other node replies here, this one ends after its second field and names no host.
    // "*" makes every page on the fallback fail.
    ASSERT_TRUE(backend->setFault(u"fallback"_s, u"*"_s, u"down"_s));
    mainWindow();
    auto w = openLogin();
    login(*w, u"demo"_s, u"demo123"_s);

    EXPECT_TRUE(Session().ServiceHost.isEmpty());
    ASSERT_EQ(modals->boxes.size(), 1u);
    EXPECT_EQ(modals->boxes[0].text, kNetworkZh);
    EXPECT_FALSE(w->Label3->isVisible());
    // The failure returns the focus to the name field and hides the status line, just as the other
    // network failures do.
    EXPECT_EQ(w->focusWidget(), w->edt_user);
    EXPECT_FALSE(Session().LoggedIn);

    // With the fallback host serving, its retry carries the login and it becomes the host.
    ASSERT_TRUE(backend->setFault(u"fallback"_s, u"*"_s, u"none"_s));
    login(*w, u"demo"_s, u"demo123"_s);
    EXPECT_TRUE(Session().LoggedIn);
    EXPECT_EQ(Session().ServiceHost, backend->fallbackHost());
}

TEST_F(LoginGui, RefusedAccountsShowTheirMessageInTheBoxAndTheStatus)
{
    struct Case {
        const char16_t *user;
        const char16_t *password;
        int languageIndex;
        QString expected;
    };
    // In the window's language box, index 0 gives Simplified, 1 English and 2 Traditional, as the
    // expected texts show. The back end's refusal text is shown both in an information box and on
    // Label3.
    const Case cases[] = {
        {u"demo", u"wrong", 0, u"用户名或密码错误"_s},
        {u"demo", u"wrong", 1, u"The user name or password is incorrect"_s},
        {u"demo", u"wrong", 2, ToTraditional(u"用户名或密码错误"_s)},
        // Blanks pass the emptiness check; the trimmed, empty name is refused by the back end.
        {u"   ", u"demo123", 0, u"用户名或密码错误"_s},
        {u"expired", u"expired123", 0, u"此帐户已过期，请及时充值后才能使用此功能"_s},
        {u"expired", u"expired123", 1,
         u"This account has expired, please recharge in time to use"_s},
        {u"usedup", u"usedup123", 0, u"此帐户免费测试时间已经用完，请注册正式帐户"_s},
        {u"usedup", u"usedup123", 2,
         ToTraditional(u"此帐户免费测试时间已经用完，请注册正式帐户"_s)},
        {u"usedup", u"usedup123", 1,
         u"This account free test time has run out, please register normal account"_s},
    };
    mainWindow();
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.user).toStdString() + " " +
                     std::to_string(c.languageIndex));
        // Each case resets the session and the box record and opens a fresh window, so no earlier
        // refusal can leave a box or a label behind.
        ResetSession();
        modals->boxes.clear();
        auto w = openLogin();
        w->lang->setCurrentIndex(c.languageIndex);
        login(*w, QString::fromUtf16(c.user), QString::fromUtf16(c.password));

        ASSERT_EQ(modals->boxes.size(), 1u);
        EXPECT_EQ(modals->boxes[0].text, c.expected);
        EXPECT_EQ(modals->boxes[0].icon, QMessageBox::Information);
        EXPECT_EQ(w->Label3->text(), c.expected);
        EXPECT_TRUE(w->Label3->isVisible());
        EXPECT_EQ(w->focusWidget(), w->edt_user);
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(Session().LoggedIn);
    }
    // The Traditional text really is another text.
    EXPECT_EQ(ToTraditional(u"用户名或密码错误"_s), u"用戶名或密碼錯誤"_s);
}

TEST_F(LoginGui, ForcedUpdateOpensTheDownloadAndSendsNoUserCheck)
{
    // This reply differs from the offered-update replies only by a 3 where they have a 1 after the
    // version. With it the login ends at once: the download opens, the window hides, and no update
    // window or box appears.
    setNodeReply(u"127.0.0.1-127.0.0.1|2.6-3|"_s + backend->checkHost() + u"|("_s + kUpdateUrl +
                 u")|2"_s);
    Tfrmmain &m = mainWindow();
    auto w = openLogin();
    login(*w, u"demo"_s, u"demo123"_s);

    EXPECT_EQ(browser->urls, QList<QUrl>{QUrl(kUpdateUrl)});
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(Session().LoggedIn);
    EXPECT_TRUE(modals->updateWindows.empty());
    EXPECT_TRUE(modals->boxes.empty());
    // The version-check timer is running even though the login ended.
    EXPECT_TRUE(m.vercheck->isActive());
    EXPECT_EQ(Session().UpdateBalloonCount, 0);
    const QStringList log = requestsSinceStart();
    EXPECT_TRUE(anyRequest(log, u"check"_s, u"netcheckqx25.php"_s));
    // Neither host received a user check, so the update decision comes before the account is
    // checked.
    EXPECT_FALSE(anyRequest(log, u"check"_s, u"usercheck"_s));
    EXPECT_FALSE(anyRequest(log, u"fallback"_s, u"usercheck"_s));
}

TEST_F(LoginGui, DownloadAddressesThatAreNoWebPagesAreNotOpened)
{
    // None of these addresses is an http or https URL: a local file, script, inline data, ftp, a
    // relative path, and the empty string.
    const QString addresses[] = {u"file:///etc/passwd"_s,        u"javascript:alert%2842%29"_s,
                                 u"data:text/html,<b>x</b>"_s,   u"ftp://127.0.0.1/v.exe"_s,
                                 u"/sysadmin/voltari-2.6.exe"_s, u""_s};
    Tfrmmain &m = mainWindow();
    for (const QString &address : addresses) {
        SCOPED_TRACE(address.toStdString());
        // Forced: the login ends and nothing is opened.
        ResetSession();
        setNodeReply(u"127.0.0.1-127.0.0.1|2.6-3|"_s + backend->checkHost() + u"|("_s + address +
                     u")|2"_s);
        auto forced = openLogin();
        login(*forced, u"demo"_s, u"demo123"_s);
        // The address is still kept in the session exactly as given. It is only the opening that
        // is refused.
        EXPECT_EQ(Session().UpdateUrl, address);
        EXPECT_FALSE(forced->isVisible());
        EXPECT_FALSE(Session().LoggedIn);

        // Offered and chosen in the update window: the same.
        ResetSession();
        // The timer left running by the forced login is stopped, so each round starts with it
        // idle.
        m.vercheck->stop();
        setNodeReply(u"127.0.0.1-127.0.0.1|2.6-1|"_s + backend->checkHost() + u"|("_s + address +
                     u")|2"_s);
        modals->updateAnswer = test::UpdateAnswer::Download;
        auto offered = openLogin();
        login(*offered, u"demo"_s, u"demo123"_s);
        // "2" is the choice recorded after Download in the update window. Choosing it ends the
        // login even when nothing can be opened.
        EXPECT_EQ(Session().UpdateChoice, u"2"_s);
        EXPECT_FALSE(Session().LoggedIn);

        // The list must stay empty across both paths. It is cleared so that each address is judged
        // on its own.
        EXPECT_TRUE(browser->urls.isEmpty()) << browser->urls.value(0).toString().toStdString();
        browser->urls.clear();
    }
}

TEST_F(LoginGui, OfferedUpdateDeclinedLetsTheLoginGoOn)
{
    setNodeReply(u"127.0.0.1-127.0.0.1|2.6-1|"_s + backend->checkHost() + u"|("_s + kUpdateUrl +
                 u")|2"_s);
    Tfrmmain &m = mainWindow();
    for (const auto answer : {test::UpdateAnswer::Cancel, test::UpdateAnswer::CloseButton}) {
        SCOPED_TRACE(int(answer));
        ResetSession();
        // It is stopped before each round, so the isActive check after the login shows that this
        // login started it.
        m.vercheck->stop();
        modals->updateWindows.clear();
        modals->updateAnswer = answer;
        auto w = openLogin();
        QString labelDuringPrompt;
        // The hook runs while the update window is up, so Label3 is read during the prompt and not
        // after it.
        modals->onUpdateWindow = [&] { labelDuringPrompt = w->Label3->text(); };
        login(*w, u"demo"_s, u"demo123"_s);

        ASSERT_EQ(modals->updateWindows.size(), 1u);
        const test::SeenUpdateWindow &seen = modals->updateWindows[0];
        EXPECT_EQ(seen.caption, u"软件更新"_s);
        EXPECT_EQ(seen.message, u"已经有新版，请立即下载更新，否则可能无法使用"_s);
        EXPECT_EQ(seen.download, u"立即下载"_s);
        EXPECT_EQ(seen.cancel, u"下次再说"_s);
        EXPECT_EQ(labelDuringPrompt, u"已经新版本，旧版本可能无法使用，建议您下载最新版本"_s);
        EXPECT_TRUE(Session().LoggedIn);
        // Declining, whether by Cancel or by closing the window, records no choice. The address is
        // kept in UpdateUrl but not opened, and the login goes on.
        EXPECT_TRUE(Session().UpdateChoice.isEmpty());
        EXPECT_TRUE(m.vercheck->isActive());
        EXPECT_EQ(Session().UpdateUrl, kUpdateUrl);
        EXPECT_TRUE(browser->urls.isEmpty());
    }
}

TEST_F(LoginGui, OfferedUpdateDownloadedEndsTheLogin)
{
    setNodeReply(u"127.0.0.1-127.0.0.1|2.6-1|"_s + backend->checkHost() + u"|("_s + kUpdateUrl +
                 u")|2"_s);
    Tfrmmain &m = mainWindow();
    modals->updateAnswer = test::UpdateAnswer::Download;
    auto w = openLogin();
    login(*w, u"demo"_s, u"demo123"_s);

    EXPECT_EQ(modals->updateWindows.size(), 1u);
    EXPECT_EQ(Session().UpdateChoice, u"2"_s);
    EXPECT_EQ(browser->urls, QList<QUrl>{QUrl(kUpdateUrl)});
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(Session().LoggedIn);
    EXPECT_TRUE(m.vercheck->isActive());
    // Choosing Download ends the login before any user check is sent.
    EXPECT_FALSE(anyRequest(requestsSinceStart(), u"check"_s, u"usercheck"_s));
}

TEST_F(LoginGui, UserCheckIsRetriedOnTheOtherHost)
{
    ASSERT_TRUE(backend->setFault(u"check"_s, kUserCheck, u"down"_s));
    mainWindow();
    auto w = openLogin();
    login(*w, u"demo"_s, u"demo123"_s);

    EXPECT_TRUE(modals->boxes.empty());
    EXPECT_TRUE(Session().LoggedIn);
    EXPECT_EQ(Session().ServiceHost, backend->fallbackHost());
    // The register address is built from the host that answered, not from the check host that
    // failed.
    EXPECT_EQ(Session().RegisterUrl, u"http://"_s + backend->fallbackHost() +
                                         u"/sysadmin/useradmin/user_self_new_saveqx25.php"_s);
    const QStringList log = requestsSinceStart();
    EXPECT_TRUE(anyRequest(log, u"fallback"_s, u"usercheckqx25.php"_s));
    // Every later exchange goes to the host that answered.
    EXPECT_TRUE(anyRequest(log, u"fallback"_s, u"vpnlistqx25.php"_s));
    // After a retry, every later exchange in the session, the line list included, goes only to the
    // host that answered.
    EXPECT_FALSE(anyRequest(log, u"check"_s, u"vpnlistqx25.php"_s));
}

TEST_F(LoginGui, SuccessFillsTheSessionSavesThePreferencesAndLoadsTheCatalogues)
{
    Tfrmmain &m = mainWindow();
    auto w = openLogin();
    w->chkpass->setChecked(true);
    // The name is typed with blanks around it. The session keeps it trimmed, while the saved
    // preference keeps it as typed.
    login(*w, u" demo "_s, u"demo123"_s);

    ASSERT_TRUE(modals->boxes.empty());
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_FALSE(w->isVisible());

    const SessionState &s = Session();
    // The hashes are computed from the trimmed name, so a match shows the name is trimmed before
    // hashing.
    const LoginHashes hashes = ComputeLoginHashes(u"demo"_s, u"demo123"_s);
    EXPECT_TRUE(s.LoggedIn);
    EXPECT_EQ(s.UserName, u"demo"_s);
    EXPECT_EQ(s.Password, u"demo123"_s);
    EXPECT_EQ(s.UserHash, hashes.userHash);
    EXPECT_EQ(s.PassHash, hashes.passHash);
    EXPECT_EQ(s.ViewKey, hashes.viewKey);
    EXPECT_FALSE(s.AccountInfo.isEmpty());
    EXPECT_EQ(s.ServiceHost, backend->checkHost());
    EXPECT_EQ(s.AltServiceHost, backend->fallbackHost());
    EXPECT_EQ(s.AccountPagesUrl, u"http://"_s + backend->checkHost() + u"/sysadmin/useradmin/"_s);

    EXPECT_EQ(m.userlabel->text(), u"用户名：demo  "_s + s.AccountInfo);
    EXPECT_EQ(m.statuslabel->text(), u"未连接"_s);
    EXPECT_EQ(m.localiplabel->text(), u"本地IP为：127.0.0.1"_s);

    EXPECT_EQ(userDWord(u"savepassword"_s), 1u);
    EXPECT_EQ(userDWord(u"saveautodial"_s), 0u);
    EXPECT_EQ(userString(u"savelang"_s), u"0"_s);
    EXPECT_EQ(userString(u"username"_s), u" demo "_s); // as typed
    // The stored value is not the plain password, yet ReadLoginPreferences gives it back, so it is
    // stored sealed and opened again on reading.
    EXPECT_NE(userString(u"password"_s), u"demo123"_s);
    EXPECT_EQ(ReadLoginPreferences().password, u"demo123"_s);

    ASSERT_TRUE(s.LineCatalogue);
    EXPECT_EQ(s.LineCatalogue->sections(), (QStringList{u"华东电信"_s, u"海外线路"_s}));
    EXPECT_EQ(s.LineCatalogue->keys(u"华东电信"_s).size(), 3);
    ASSERT_TRUE(s.RouteCatalogue);
    const QStringList modes{u"全局加速"_s, u"海外加速"_s};
    EXPECT_EQ(s.RouteCatalogue->sections(), modes);
    QStringList items;
    for (int i = 0; i < m.routetype->count(); ++i)
        items << m.routetype->itemText(i);
    // The route box is filled from the route catalogue's sections, in their order, and the first
    // one is selected.
    EXPECT_EQ(items, modes);
    EXPECT_EQ(m.routetype->currentIndex(), 0);
}

TEST_F(LoginGui, UnreadableSettingsAreKeptAsideAndToldOnce)
{
    const QString hive = registry->hiveFilePath(RegistryHive::CurrentUser);
    // Truncated JSON, which is written as the current-user settings file before any window opens.
    const QByteArray damaged("{\"format\": 1, \"root\": {\"keys\": {\"Software\"");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(hive).absolutePath()));
    {
        QFile file(hive);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    mainWindow();
    auto w = openLogin();
    // Waits up to 3 s for the box, as it need not be shown by the time openLogin returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modals->boxes.empty(); }, 3000));
    const QStringList kept = QDir(QFileInfo(hive).absolutePath())
                                 .entryList({u"user.json.damaged-*"_s}, QDir::Files);
    // The damaged file is moved aside under a name starting "user.json.damaged-", and the box
    // names that new path.
    ASSERT_EQ(kept.size(), 1);
    const QString keptPath = QFileInfo(hive).absolutePath() + u'/' + kept.first();
    EXPECT_EQ(modals->boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(modals->boxes[0].title, kTitle);
    EXPECT_TRUE(modals->boxes[0].text.contains(keptPath)) << modals->boxes[0].text.toStdString();

    // The next window has nothing more to say, and a login starts the settings afresh.
    w.reset();
    auto again = openLogin();
    again->chkpass->setChecked(true);
    login(*again, u"demo"_s, u"demo123"_s);
    EXPECT_EQ(again->result(), QDialog::Accepted);
    // There is still one box: the warning is not repeated, and the login adds none. The saved name
    // shows the settings were written afresh.
    EXPECT_EQ(modals->boxes.size(), 1u);
    EXPECT_EQ(userString(u"username"_s), u"demo"_s);
    QFile keptFile(keptPath);
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    // The copy set aside keeps the damaged bytes unchanged.
    EXPECT_EQ(keptFile.readAll(), damaged);
}

TEST_F(LoginGui, APasswordThatCannotBeProtectedIsNotRememberedAndTheUserIsTold)
{
    putUserDWord(u"savepassword"_s, 1);
    putUserString(u"username"_s, u"olduser"_s);
    // This password is sealed with the protection that still works, before it is replaced.
    putUserString(u"password"_s, ProtectPassword(*platform().protection, u"old-password"_s));
    // From here on no key can be had (as with a keyring that stays locked).
    QFile blocker(dir.filePath(u"blocker"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    platform().protection = std::make_shared<SodiumDataProtection>(
        SodiumDataProtection::Options{dir.filePath(u"blocker/protection.key"_s), false});

    mainWindow();
    auto w = openLogin();
    EXPECT_EQ(w->edt_user->text(), u"olduser"_s);
    // The sealed value cannot be opened, so the field stays empty rather than showing the stored
    // text.
    EXPECT_TRUE(w->edt_pass->text().isEmpty()) << "sealed text is not a password";
    EXPECT_TRUE(w->chkpass->isChecked());

    login(*w, u"demo"_s, u"demo123"_s);
    EXPECT_EQ(w->result(), QDialog::Accepted);
    ASSERT_EQ(modals->boxes.size(), 1u);
    // The login still succeeds. The user gets one warning, the new name is saved, and the stored
    // password is removed.
    EXPECT_EQ(modals->boxes[0].text, PasswordNotRememberedMessage(0).text);
    EXPECT_EQ(modals->boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(userString(u"username"_s), u"demo"_s);
    EXPECT_FALSE(registry->valueExists(RegistryHive::CurrentUser, QString::fromUtf16(kPreferencesKey),
                                       u"password"_s));
}

TEST_F(LoginGui, EnglishLoginUsesTheEnglishPagesAndLabels)
{
    Tfrmmain &m = mainWindow();
    auto w = openLogin();
    w->lang->setCurrentIndex(1);
    login(*w, u"demo"_s, u"demo123"_s);

    const SessionState &s = Session();
    ASSERT_TRUE(s.LoggedIn);
    // The English choice changes the labels, the catalogue section names, the route item, the
    // saved language "1" and the _en pages that were requested.
    EXPECT_EQ(m.userlabel->text(), u"UserName：demo  "_s + s.AccountInfo);
    EXPECT_EQ(m.statuslabel->text(), u"Disconnected"_s);
    EXPECT_EQ(m.localiplabel->text(), u"Local IP：127.0.0.1"_s);
    EXPECT_EQ(s.LineCatalogue->sections(), (QStringList{u"East China"_s, u"Overseas"_s}));
    EXPECT_EQ(m.routetype->itemText(0), u"global"_s);
    EXPECT_EQ(userString(u"savelang"_s), u"1"_s);
    // chkpass was left unchecked here, so the password is not remembered.
    EXPECT_EQ(userDWord(u"savepassword"_s), 0u);
    const QStringList log = requestsSinceStart();
    EXPECT_TRUE(anyRequest(log, u"check"_s, u"usercheckqx25_en.php"_s));
    EXPECT_TRUE(anyRequest(log, u"check"_s, u"routelistqx25_en.php"_s));
}

TEST_F(LoginGui, RouteListOnlyWhenOffered)
{
    // This reply ends in 1 where the other node replies end in 2. With it no route list is
    // requested, no route catalogue is set, and the route box keeps the items it was designed
    // with.
    setNodeReply(u"127.0.0.1-127.0.0.1|2.5-1|"_s + backend->checkHost() + u"|()|1"_s);
    Tfrmmain &m = mainWindow();
    const QString designed = m.routetype->itemText(0);
    const int designedCount = m.routetype->count();
    auto w = openLogin();
    login(*w, u"demo"_s, u"demo123"_s);

    ASSERT_TRUE(Session().LoggedIn);
    EXPECT_FALSE(Session().RouteCatalogue);
    EXPECT_EQ(m.routetype->count(), designedCount);
    EXPECT_EQ(m.routetype->itemText(0), designed);
    EXPECT_FALSE(anyRequest(requestsSinceStart(), u"check"_s, u"routelist"_s));
}

} // namespace
} // namespace voltari
