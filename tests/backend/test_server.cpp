// The real back end process: ports, code page, the line list query, pages, persistence.
#include "servertest.h"

#include "backend/obscure.h"
#include "buildsettings.h"
#include "service/endpoints.h"
#include "textweb/MYString.h"
#include "textweb/inidocument.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/wait.h>

namespace voltari::backend::test {
namespace {

QString s(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// A form with the two field names that the login and date pages read.
std::string loginForm(const QString &user, const QString &password)
{
    return formBody({{"UserID", user}, {"Upassword", password}});
}

TEST_F(ServerTest, BothPortsAnswerFromOneState)
{
    EXPECT_NE(server.checkPort(), server.fallbackPort());
    const auto viaCheck = get(kService + "netcheckqx25.php");
    const auto viaFallback = get(kService + "netcheckqx25.php", server.fallbackPort());
    ASSERT_TRUE(viaCheck && viaFallback);
    // The third '|' piece of the check page names the host the request came in on, so each port
    // reports its own.
    EXPECT_EQ(SplitPieces(QString::fromStdString(viaCheck->body), s(u"|")).value(2),
              server.checkHost());
    EXPECT_EQ(SplitPieces(QString::fromStdString(viaFallback->body), s(u"|")).value(2),
              server.fallbackHost());
    EXPECT_TRUE(viaCheck->body.starts_with("127.0.0.1-127.0.0.1|2.5-1|"));

    // The account is registered through the check port and then logs in through the fallback port,
    // so both ports share one account state.
    const auto registered =
        post("user_self_new_saveqx25.php", formBody({{"UserID", s(u"porttest")},
                                                     {"Upassword", s(u"secret1")},
                                                     {"Upassword2", s(u"secret1")},
                                                     {"User_True", {}},
                                                     {"User_Mobile", {}},
                                                     {"Email_Address", s(u"a@b.example")},
                                                     {"User_QQ", {}},
                                                     {"User_Address", {}}}));
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->body, "ok");
    const auto login = post("usercheckqx25_en.php", loginForm(s(u"porttest"), s(u"secret1")),
                            server.fallbackPort());
    ASSERT_TRUE(login);
    // A newly registered account starts with three days, given here in English by the _en page.
    EXPECT_EQ(login->body, "Days left: 3");
}

TEST_F(ServerTest, RepliesAreInTheReplyCodePage)
{
    const auto res = post("usercheckqx25.php", loginForm(s(u"张三"), s(u"zhangsan123")));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=GBK");
    // 剩余天数 in GBK, then the ASCII rest.
    EXPECT_EQ(QByteArray::fromStdString(res->body).toHex(),
              QByteArray("caa3d3e0cceccafd").append(QByteArray(": 88").toHex()));
}

TEST_F(ServerTest, LineListThroughTheClientsOwnRequest)
{
    struct Case {
        int languageCode;
        bool refresh;
        QString firstArea;
    };
    // Codes 1, 0 and 3 all give the Chinese area names and only 2 gives English; the refresh flag
    // does not change the answer.
    const Case cases[] = {
        {1, false, s(u"华东电信")},
        {2, false, s(u"East China")},
        {3, true, s(u"华东电信")},
        {0, true, s(u"华东电信")},
    };
    const QString user = s(u"张三");
    const QString key = ViewKey(user, s(u"zhangsan123"));
    for (const Case &c : cases) {
        // The URL comes from the client's LineListUrl and is fetched by its FetchUrlText, so the
        // exact query the client sends is what gets tested.
        const QString url = LineListUrl(server.checkHost(), key, user, c.languageCode, c.refresh);
        ASSERT_TRUE(url.contains(s(u"&&viewuser="))) << url.toStdString();
        const IniDocument ini = IniDocument::parse(FetchUrlText(url));
        EXPECT_EQ(ini.sections().value(0), c.firstArea) << url.toStdString();
        // Two sections, one per area of the small fixture.
        EXPECT_EQ(ini.sections().size(), 2) << url.toStdString();
    }
}

TEST_F(ServerTest, LineListQueryForms)
{
    const std::string page = kService + "vpnlistqx25.php";
    const std::string key = ViewKey(s(u"demo"), s(u"demo123")).toStdString();
    struct Case {
        std::string query;
        int status;
        bool hasLines;
    };
    // Field order and one or two ampersands are all accepted. A wrong key or another user still
    // gets 200 but no lines. A missing user, a cut-short UTF-8 escape or no query at all gets 400.
    const Case cases[] = {
        {"?viewstr=" + key + "&&viewuser=demo", 200, true},
        {"?viewstr=" + key + "&viewuser=demo", 200, true},
        {"?viewuser=demo&&viewstr=" + key, 200, true},
        {"?viewstr=00000000&&viewuser=demo", 200, false},
        {"?viewstr=" + key + "&&viewuser=family", 200, false},
        {"?viewstr=" + key, 400, false},
        {"?viewstr=" + key + "&&viewuser=%E5%BC", 400, false},
        {"", 400, false},
    };
    for (const Case &c : cases) {
        const auto res = get(page + c.query);
        ASSERT_TRUE(res) << c.query;
        EXPECT_EQ(res->status, c.status) << c.query;
        if (c.status == 200) {
            // A '[' starts an area section, so its presence means lines were listed.
            EXPECT_EQ(res->body.find('[') != std::string::npos, c.hasLines) << c.query;
        }
    }
}

TEST_F(ServerTest, EveryServicePageAndVariantIsServed)
{
    const std::string login = loginForm(s(u"demo"), s(u"demo123"));
    // Every language suffix is checked for the two login pages and the route list. Unsupported
    // suffixes and pages get 404.
    for (const char *suffix : {"", "_en", "_tw"}) {
        for (const char *page : {"usercheckqx25", "datecheckqx25"}) {
            const auto res = post(std::string(page) + suffix + ".php", login);
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, 200) << page << suffix;
            EXPECT_FALSE(res->body.empty()) << page << suffix;
        }
        const auto routes = get(kService + "routelistqx25" + suffix + ".php");
        ASSERT_TRUE(routes);
        EXPECT_EQ(routes->status, 200) << suffix;
    }
    for (const char *absent : {"usercheckqx25_fr.php", "statuscheckqx25_en.php", "nothing.php"}) {
        const auto res = post(absent, login);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 404) << absent;
    }
    // A POST page asked with GET is not found either.
    const auto wrongMethod = get(kService + "usercheckqx25.php");
    ASSERT_TRUE(wrongMethod);
    EXPECT_EQ(wrongMethod->status, 404);
}

TEST_F(ServerTest, DialExchangesOverHttp)
{
    const QString user = s(u"demo"), password = s(u"demo123");
    const auto credentials =
        post("ipcheckqx25.php", formBody({{"serverip", s(u"127.0.1.13")},
                                          {"username", user},
                                          {"Upassword", password},
                                          {"checkcode", CheckCode(user, password)}}));
    ASSERT_TRUE(credentials);
    EXPECT_EQ(credentials->body, build::kAccountToken);

    const auto statusFor = [&](const char16_t *id) {
        const auto res = post("statuscheckqx25.php", formBody({{"serverip", s(u"127.0.1.13")},
                                                               {"userpeerip", s(u"127.0.0.1")},
                                                               {"clientip", {}},
                                                               {"uniqueid", s(id)},
                                                               {"username", user},
                                                               {"xmitdata", s(u"1024")},
                                                               {"recvdata", s(u"2048")},
                                                               {"onlinetime", s(u"218000")}}));
        return res ? res->body : std::string("no reply");
    };
    // The two requests differ only in uniqueid, so that field alone decides between "1" and the
    // overlimit token.
    EXPECT_EQ(statusFor(u"2024052012345612345678"), "1");
    EXPECT_EQ(statusFor(u"2024052012345687654321"), build::kOverlimitToken);
}

TEST_F(ServerTest, AccountChangesPersistUntilReset)
{
    // The card recharge and the password change both change stored state. The checks below see the
    // card's days added, 25 becoming 55, under the new password only.
    const auto recharge =
        post("reckon_new_saveqx25.php", formBody({{"UserID", s(u"demo")},
                                                  {"Upassword", s(u"demo123")},
                                                  {"mycardid", s(u"100000000000000001")},
                                                  {"mycardpass", s(u"300000000001")}}));
    ASSERT_TRUE(recharge);
    EXPECT_EQ(recharge->body, "ok");
    const auto change = post("mypass_saveqx25.php", formBody({{"UserID", s(u"demo")},
                                                              {"Upassword", s(u"demo123")},
                                                              {"Upassword1", s(u"fresh123")},
                                                              {"Upassword2", s(u"fresh123")}}));
    ASSERT_TRUE(change);
    EXPECT_EQ(change->body, "ok");

    const auto after = post("datecheckqx25_en.php", loginForm(s(u"demo"), s(u"fresh123")));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->body, "remaind day:55");
    const auto old = post("usercheckqx25.php", loginForm(s(u"demo"), s(u"demo123")));
    ASSERT_TRUE(old);
    // The old password fails once it has been changed.
    EXPECT_EQ(old->body, "error");

    // reset() restores the fixture, bringing back the old password and the original 25 days.
    ASSERT_TRUE(server.reset());
    const auto restored = post("datecheckqx25_en.php", loginForm(s(u"demo"), s(u"demo123")));
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->body, "remaind day:25");
}

TEST_F(ServerTest, StaticPages)
{
    for (const char *path :
         {"/qxclient25/top.htm", "/qxclient25/maintop.htm", "/qxclient25/news.htm",
          "/kvclient162/help.htm", "/kvclient162/qa.htm", "/kvclient162/user.htm",
          "/kvclient162/gg.htm", "/sysadmin/useradmin/", "/sysadmin/useradmin/user_self_new.php"}) {
        const auto res = get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 200) << path;
        EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=UTF-8") << path;
        EXPECT_NE(res->body.find("<meta charset=\"UTF-8\">"), std::string::npos) << path;
    }
    const auto banner = get("/qxclient25/top.htm");
    ASSERT_TRUE(banner);
    // The banner page keeps its fixed 352 by 80 pixel size.
    EXPECT_NE(banner->body.find("width:352px;height:80px"), std::string::npos);
    const auto missing = get("/qxclient25/nothing.htm");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

TEST_F(ServerTest, LogNamesFieldsButNeverValues)
{
    // The server is stopped first because the log file has to be set before it starts.
    server.stop();
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("backend.log"));
    server.setLogFile(logPath);
    ASSERT_TRUE(server.start(smallFixturePath()));
    ASSERT_TRUE(post("usercheckqx25.php", loginForm(s(u"demo"), s(u"pw-9f3k2-unique"))));
    server.stop();

    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // The log line shows the method, the path, the field names in brackets and the status. The
    // distinctive password must appear nowhere in the log.
    EXPECT_TRUE(text.contains("POST /sysadmin/useradmin/usercheckqx25.php [UserID,Upassword] 200"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("pw-9f3k2-unique"));
}

TEST_F(ServerTest, StopsCleanlyOnSigterm)
{
    // stop() ends the fixture's server, which must exit normally with code 0.
    const int status = server.stop();
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ServerStart, BrokenFixtureIsReported)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An account entry without a password makes start() fail with an error containing "did not
    // start", and no process is left running.
    file.write(R"({"accounts": [{"name": "no password"}]})");
    file.close();

    voltari::test::BackendProcess process;
    QString error;
    EXPECT_FALSE(process.start(path, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("did not start")));
    EXPECT_FALSE(process.isRunning());
}

} // namespace
} // namespace voltari::backend::test
