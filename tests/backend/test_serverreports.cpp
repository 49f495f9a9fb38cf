// The back end's side of the reports while connected: status reports kept as they came,
// sessions counted per account, and accounts changed while the back end runs.
#include "servertest.h"

#include "buildsettings.h"

namespace voltari::backend::test {
namespace {

using voltari::test::BackendProcess;

// Turns a UTF-16 literal into a QString for the form and control helpers.
QString s(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// Builds a status report with its eight fields in a fixed order. Only the account, the uniqueid
// and the clientip vary, and clientip is empty unless it is given.
std::string reportBody(const QString &user, const QString &id, const QString &clientIp = {})
{
    return formBody({{"serverip", s(u"127.0.1.13")},
                     {"userpeerip", s(u"127.0.0.1")},
                     {"clientip", clientIp},
                     {"uniqueid", id},
                     {"username", user},
                     {"xmitdata", s(u"1024")},
                     {"recvdata", s(u"2048")},
                     {"onlinetime", s(u"218000")}});
}

// demo sends two reports with different uniqueids. The first gets "1" and the second gets the
// build's overlimit token, so demo allows one session here. The third report comes from another
// account and is counted on its own.
TEST_F(ServerTest, StatusReportsAreKeptInTheOrderTheyCame)
{
    const auto first = post("statuscheckqx25.php", reportBody(s(u"demo"), s(u"A"), s(u"10.77.1.2")));
    const auto second = post("statuscheckqx25.php", reportBody(s(u"demo"), s(u"B")));
    const auto third = post("statuscheckqx25.php", reportBody(s(u"张三"), s(u"C")));
    ASSERT_TRUE(first && second && third);

    const std::optional<BackendProcess::StatusRecord> record = server.statusRecord();
    ASSERT_TRUE(record);
    // All three reports are kept, the refused one too, in arrival order, and each report keeps its
    // fields in the order they were sent.
    ASSERT_EQ(record->reports.size(), 3);
    QStringList names;
    for (const auto &field : record->reports[0].fields)
        names.append(field.first);
    EXPECT_EQ(names, QStringList({s(u"serverip"), s(u"userpeerip"), s(u"clientip"), s(u"uniqueid"),
                                  s(u"username"), s(u"xmitdata"), s(u"recvdata"), s(u"onlinetime")}));
    EXPECT_EQ(record->reports[0].value(s(u"clientip")), s(u"10.77.1.2"));
    EXPECT_EQ(record->reports[0].reply, s(u"1"));
    EXPECT_EQ(record->reports[1].reply, QString::fromLatin1(build::kOverlimitToken));
    EXPECT_EQ(record->reports[2].value(s(u"username")), s(u"张三"));
    // The refused session is forgotten; each account counts its own.
    EXPECT_EQ(record->sessions, (QMap<QString, int>{{s(u"demo"), 1}, {s(u"张三"), 1}}));

    // reset clears the kept reports.
    ASSERT_TRUE(server.reset());
    EXPECT_TRUE(server.statusRecord()->reports.isEmpty());
}

TEST_F(ServerTest, OversizedReportValuesAreKeptShort)
{
    // A 5000-character uniqueid is accepted with reply "1", but the kept value is cut to 256
    // characters.
    const QString longId(5000, u'7');
    const auto res = post("statuscheckqx25.php", reportBody(s(u"demo"), longId));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "1");
    const auto record = server.statusRecord();
    ASSERT_TRUE(record && record->reports.size() == 1);
    EXPECT_EQ(record->reports[0].value(s(u"uniqueid")).size(), 256);
}

// Each account state set through the control gives its own reply on the English date check, and
// "normal" gives 25 days left. A reset returns demo from "expired" to that normal state.
TEST_F(ServerTest, AnAccountExpiresWhileTheBackEndRuns)
{
    const std::string login = formBody({{"UserID", s(u"demo")}, {"Upassword", s(u"demo123")}});
    struct Case {
        const char16_t *state;
        const char *reply;
    };
    for (const Case &c : {Case{u"expired", "expire"}, Case{u"used-up", "useup"},
                          Case{u"error", "error"}, Case{u"normal", "remaind day:25"}}) {
        ASSERT_TRUE(server.setAccountState(s(u"demo"), s(c.state)));
        const auto expiry = post("datecheckqx25_en.php", login);
        ASSERT_TRUE(expiry);
        EXPECT_EQ(expiry->body, c.reply);
    }
    ASSERT_TRUE(server.setAccountState(s(u"demo"), s(u"expired")));
    ASSERT_TRUE(server.reset());
    EXPECT_EQ(post("datecheckqx25_en.php", login)->body, "remaind day:25");
}

// Refusals: an unknown account gets 404. A missing name, the state "Expired" (states are
// case-sensitive), a negative max_sessions, a non-numeric days_left and a bad escape each get 400.
// The last body is valid and sets two sessions and three days left.
TEST_F(ServerTest, AccountChangesMustBeWellFormed)
{
    struct Case {
        const char *body;
        int status;
    };
    for (const Case &c : {Case{"name=nobody&state=expired", 404}, Case{"state=expired", 400},
                          Case{"name=demo&state=Expired", 400}, Case{"name=demo&max_sessions=-1", 400},
                          Case{"name=demo&days_left=ten", 400}, Case{"name=demo&state=%zz", 400},
                          Case{"name=demo&max_sessions=2&days_left=3", 200}}) {
        const auto res = client().Post("/__control/account", c.body,
                                       "application/x-www-form-urlencoded");
        ASSERT_TRUE(res) << c.body;
        EXPECT_EQ(res->status, c.status) << c.body;
    }
    // The last change took: two sessions may report now.
    EXPECT_EQ(post("statuscheckqx25.php", reportBody(s(u"demo"), s(u"A")))->body, "1");
    // With max_sessions 2, a second uniqueid for demo is accepted as well, where the report test
    // above got the overlimit token.
    EXPECT_EQ(post("statuscheckqx25.php", reportBody(s(u"demo"), s(u"B")))->body, "1");
    EXPECT_EQ(post("datecheckqx25_en.php",
                   formBody({{"UserID", s(u"demo")}, {"Upassword", s(u"demo123")}}))->body,
              "remaind day:3");
}

} // namespace
} // namespace voltari::backend::test
