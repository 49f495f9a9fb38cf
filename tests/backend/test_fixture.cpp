// Reading fixtures, and what the demo fixture must offer a person trying the client.
#include "backend/fixture.h"
#include "backend/netutil.h"

#include "backendtest.h"

#include <gtest/gtest.h>

#include <set>

namespace voltari::backend {
namespace {

using test::kCheck;
using test::kFallback;

// Parses with the same check and fallback hosts the small fixture uses; error may be null when the
// message is not needed.
std::optional<Fixture> parse(const char *json, QString *error = nullptr)
{
    return ParseFixture(QByteArray(json), kCheck, kFallback, error);
}

// {fallback} and {check} are replaced anywhere inside a string, even in the middle of a host name.
// A service host left out defaults to the check host.
TEST(Fixture, PlaceholdersBecomeTheRealHosts)
{
    const auto f = parse(R"({"node": {"update_url": "http://{fallback}/u.htm",
        "alt_service_host": "{fallback}"},
        "areas": [{"name": "A", "lines": [{"name": "L", "server": "x.{check}.y"}]}]})");
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->node.updateUrl, QStringLiteral("http://127.0.0.1:17000/u.htm"));
    EXPECT_EQ(f->node.serviceHost, kCheck); // default
    EXPECT_EQ(f->node.altServiceHost, kFallback);
    EXPECT_EQ(f->areas.at(0).lines.at(0).server, QStringLiteral("x.127.0.0.1:18000.y"));
}

// Defaults shown: a Normal state, at most one session, a TTL of 436000 ms (436 s, twice the 218 s
// used by the session tests) and open registration. A numeric mark becomes its text. Without an
// explicit reply, marks 1, 2 and 8 give Account, Issued and Composite; an explicit "refused"
// applies regardless of the mark.
TEST(Fixture, DefaultsAndReplyKindByMark)
{
    const auto f = parse(R"({"accounts": [{"name": "a", "password": "p"}],
        "areas": [{"name": "A", "lines": [
          {"name": "one", "server": "s1", "mark": "1"},
          {"name": "two", "server": "s2", "mark": 2},
          {"name": "eight", "server": "s3", "mark": "8"},
          {"name": "nine", "server": "s4", "mark": "9", "reply": "refused"}]}]})");
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->accounts.at(0).state, AccountState::Normal);
    EXPECT_EQ(f->accounts.at(0).maxSessions, 1);
    EXPECT_EQ(f->sessionTtlMs, 436000);
    EXPECT_TRUE(f->registrationOpen);
    const auto &lines = f->areas.at(0).lines;
    EXPECT_EQ(lines.at(0).reply, CredentialReply::Account);
    EXPECT_EQ(lines.at(1).mark, QStringLiteral("2"));
    EXPECT_EQ(lines.at(1).reply, CredentialReply::Issued);
    EXPECT_EQ(lines.at(2).reply, CredentialReply::Composite);
    EXPECT_EQ(lines.at(3).reply, CredentialReply::Refused);
}

// Each input must both be rejected and produce error text: not JSON, a top-level array, a missing
// password, an unknown account or card state, a non-numeric days_left, a line without a server, a
// blank line name, an unknown reply kind, areas given as an object, a network in /prefix form, and
// an octet of 256.
TEST(Fixture, RefusesBrokenInput)
{
    const char *cases[] = {
        "not json",
        "[1, 2]",
        R"({"accounts": [{"name": "a"}]})",
        R"({"accounts": [{"name": "a", "password": "p", "state": "frozen"}]})",
        R"({"accounts": [{"name": "a", "password": "p", "days_left": "many"}]})",
        R"({"cards": [{"number": "1", "password": "2", "state": "lost"}]})",
        R"({"areas": [{"name": "A", "lines": [{"name": "L"}]}]})",
        R"({"areas": [{"name": "A", "lines": [{"name": " ", "server": "s"}]}]})",
        R"({"areas": [{"name": "A", "lines": [{"name": "L", "server": "s", "reply": "maybe"}]}]})",
        R"({"areas": {"name": "A"}})",
        R"({"routing_modes": [{"name": "M", "networks": ["10.0.0.0/8"]}]})",
        R"({"routing_modes": [{"name": "M", "networks": ["10.0.0.256 255.0.0.0"]}]})",
    };
    for (const char *json : cases) {
        // error is declared inside the loop, so each row's message check sees only that row's
        // text.
        QString error;
        EXPECT_FALSE(parse(json, &error).has_value()) << json;
        EXPECT_FALSE(error.isEmpty()) << json;
    }
}

// The error text must name the file that could not be read.
TEST(Fixture, MissingFileIsAnError)
{
    QString error;
    EXPECT_FALSE(LoadFixture(QStringLiteral("/nonexistent/voltari.json"), kCheck, kFallback, &error)
                     .has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("/nonexistent/voltari.json")));
}

// The demo fixture must be broad enough to try every path of the client. It needs at least 4 areas
// and 40 lines, all marks 1–8 plus an empty mark, all four reply kinds, both l2tp choices, all
// four account states, a CJK name, an unused card and two routing modes.
TEST(DemoFixture, OffersEveryKindOfLineAndAccount)
{
    QString error;
    const auto f = LoadFixture(test::demoFixturePath(), kCheck, kFallback, &error);
    ASSERT_TRUE(f.has_value()) << error.toStdString();

    EXPECT_GE(f->areas.size(), 4u);
    std::set<QString> marks;
    std::set<CredentialReply> replies;
    std::set<int> l2tp;
    std::size_t lines = 0, invalidHosts = 0;
    for (const Area &area : f->areas) {
        for (const Line &line : area.lines) {
            ++lines;
            marks.insert(line.mark);
            replies.insert(line.reply);
            // l2tp is folded to 1 or 0, so a set of size 2 means some lines have 1 and some do
            // not.
            l2tp.insert(line.l2tp == 1 ? 1 : 0);
            // Demo lines never point anywhere but this machine or a name that cannot resolve.
            const bool invalid = line.server.endsWith(QStringLiteral(".invalid"));
            invalidHosts += invalid ? 1 : 0;
            EXPECT_TRUE(invalid || IsLoopbackAddress(line.server.toStdString()))
                << line.server.toStdString();
        }
    }
    EXPECT_GE(lines, 40u);
    // At least two lines must use a .invalid name, so that a line which can never be reached is
    // always on offer.
    EXPECT_GE(invalidHosts, 2u);
    for (const char *mark : {"1", "2", "3", "4", "5", "6", "7", "8", ""})
        EXPECT_TRUE(marks.count(QString::fromLatin1(mark))) << "mark " << mark;
    EXPECT_EQ(replies.size(), 4u);
    EXPECT_EQ(l2tp.size(), 2u);

    std::set<AccountState> states;
    bool chineseName = false;
    for (const Account &account : f->accounts) {
        states.insert(account.state);
        // A name counts as Chinese when its first character lies above U+2E80; at(0) requires
        // every account name to be non-empty.
        chineseName = chineseName || account.name.at(0).unicode() > 0x2E80;
    }
    EXPECT_EQ(states.size(), 4u);
    EXPECT_TRUE(chineseName);
    EXPECT_TRUE(std::any_of(f->cards.begin(), f->cards.end(),
                            [](const Card &c) { return c.state == CardState::Unused; }));
    EXPECT_GE(f->routingModes.size(), 2u);
}

} // namespace
} // namespace voltari::backend
