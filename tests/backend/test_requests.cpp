// Reading requests (forms, queries, addresses), the fault table and the reply code page.
#include "backend/faults.h"
#include "backend/form.h"
#include "backend/gbk.h"
#include "backend/netutil.h"

#include "backendtest.h"

#include <gtest/gtest.h>

#include <string>

namespace voltari::backend {
namespace {

TEST(Form, ParsesFields)
{
    struct Case {
        std::string encoded;
        QString name;
        QString value;
    };
    // The cases cover several rules. Empty pieces from "&&" are skipped. '+' and "%20" both become
    // spaces. Escaped and raw UTF-8 bytes decode alike. Escaped '=' and '&' stay in the value. A
    // name without '=' is present with an empty value. A repeated name keeps its first value.
    const Case cases[] = {
        {"UserID=demo&Upassword=demo123", QStringLiteral("Upassword"), QStringLiteral("demo123")},
        // The line list query carries an empty piece between the two ampersands.
        {"viewstr=3bbed32f&&viewuser=demo", QStringLiteral("viewuser"), QStringLiteral("demo")},
        {"viewstr=3bbed32f&&viewuser=demo", QStringLiteral("viewstr"), QStringLiteral("3bbed32f")},
        {"a=one+two%20three", QStringLiteral("a"), QStringLiteral("one two three")},
        {"UserID=%E5%BC%A0%E4%B8%89", QStringLiteral("UserID"), QStringLiteral("张三")},
        {"UserID=\xE5\xBC\xA0\xE4\xB8\x89", QStringLiteral("UserID"), QStringLiteral("张三")},
        {"body=a%3Db%26c", QStringLiteral("body"), QStringLiteral("a=b&c")},
        {"flag&x=1", QStringLiteral("flag"), QString()},
        {"x=first&x=second", QStringLiteral("x"), QStringLiteral("first")},
        {"&&x=1&&", QStringLiteral("x"), QStringLiteral("1")},
    };
    for (const Case &c : cases) {
        const auto form = ParseForm(c.encoded);
        ASSERT_TRUE(form.has_value()) << c.encoded;
        EXPECT_TRUE(form->has(c.name)) << c.encoded;
        EXPECT_EQ(form->value(c.name), c.value) << c.encoded;
    }
}

TEST(Form, RefusesBrokenEscapesAndBytes)
{
    // Each of these rejects the whole form: a non-hex escape, an escape that is cut short or at
    // the end, a bad escape in a name, escapes that decode to invalid UTF-8, and a raw UTF-8
    // sequence that is cut short.
    for (const std::string encoded : {"a=%zz", "a=%4", "a=%", "%G1=x", "a=%FF%FE", "a=\xC3"})
        EXPECT_FALSE(ParseForm(encoded).has_value()) << encoded;
}

TEST(Form, ReportsTheFirstMissingField)
{
    const auto form = ParseForm("UserID=demo&Upassword=");
    ASSERT_TRUE(form.has_value());
    // An empty value counts as present, so "Upassword=" is not missing and the result is empty.
    // Otherwise the first absent name in the order given is reported.
    EXPECT_EQ(form->firstMissing({QStringLiteral("UserID"), QStringLiteral("Upassword")}),
              QString());
    EXPECT_EQ(form->firstMissing({QStringLiteral("UserID"), QStringLiteral("mycardid"),
                                  QStringLiteral("mycardpass")}),
              QStringLiteral("mycardid"));
}

TEST(Form, QueryOfTarget)
{
    // The query runs from after '?' up to '#' or the end. No '?', or nothing after it, gives an
    // empty string.
    EXPECT_EQ(QueryOf("/p.php?viewstr=k&&viewuser=u"), "viewstr=k&&viewuser=u");
    EXPECT_EQ(QueryOf("/p.php?a=1#frag"), "a=1");
    EXPECT_EQ(QueryOf("/p.php"), "");
    EXPECT_EQ(QueryOf("/p.php?"), "");
}

TEST(Net, LoopbackAddresses)
{
    // Only IPv4 addresses whose first part is exactly 127 pass, written plainly or IPv4-mapped.
    // "::1", host names, short forms and "1127..." are all refused.
    const std::pair<std::string, bool> cases[] = {
        {"127.0.0.1", true},
        {"127.255.3.4", true},
        {"::ffff:127.0.0.1", true},
        {"128.0.0.1", false},
        {"10.0.0.1", false},
        {"192.168.1.1", false},
        {"::1", false},
        {"", false},
        {"127.0.0", false},
        {"localhost", false},
        {"::ffff:10.0.0.1", false},
        {"1127.0.0.1", false},
    };
    for (const auto &[address, loopback] : cases)
        EXPECT_EQ(IsLoopbackAddress(address), loopback) << address;
}

TEST(Faults, ModesByName)
{
    EXPECT_EQ(ParseFaultMode(QStringLiteral("down")), FaultMode::Down);
    EXPECT_EQ(ParseFaultMode(QStringLiteral("status500")), FaultMode::Status500);
    EXPECT_EQ(ParseFaultMode(QStringLiteral("none")), FaultMode::None);
    // Names are case sensitive, and an empty name gives no mode.
    EXPECT_FALSE(ParseFaultMode(QStringLiteral("Down")).has_value());
    EXPECT_FALSE(ParseFaultMode(QString()).has_value());
}

TEST(Faults, ExactPathBeatsWildcardAndPortsStaySeparate)
{
    FaultTable table;
    const QString page = QStringLiteral("/sysadmin/useradmin/netcheckqx25.php");
    // "check" sets the wildcard for the check port only, while "both" sets the exact page for both
    // ports.
    ASSERT_TRUE(table.set(QStringLiteral("check"), QStringLiteral("*"), {FaultMode::Empty, 0, {}}));
    ASSERT_TRUE(table.set(QStringLiteral("both"), page, {FaultMode::Slow, 250, {}}));

    // On the check port the exact page entry beats the wildcard. The fallback port has no
    // wildcard, so other paths there get None.
    EXPECT_EQ(table.lookup(PortRole::Check, page).mode, FaultMode::Slow);
    EXPECT_EQ(table.lookup(PortRole::Check, page).delayMs, 250);
    EXPECT_EQ(table.lookup(PortRole::Check, QStringLiteral("/other")).mode, FaultMode::Empty);
    EXPECT_EQ(table.lookup(PortRole::Fallback, page).mode, FaultMode::Slow);
    EXPECT_EQ(table.lookup(PortRole::Fallback, QStringLiteral("/other")).mode, FaultMode::None);

    ASSERT_TRUE(table.set(QStringLiteral("check"), page, {FaultMode::None, 0, {}}));
    // Setting None on the exact page does not hide the wildcard: lookup falls through to Empty.
    // The fallback port's own entry is untouched.
    EXPECT_EQ(table.lookup(PortRole::Check, page).mode, FaultMode::Empty);
    EXPECT_EQ(table.lookup(PortRole::Fallback, page).mode, FaultMode::Slow);

    // clear() empties the table for both ports.
    table.clear();
    EXPECT_EQ(table.lookup(PortRole::Fallback, page).mode, FaultMode::None);
}

TEST(Faults, RefusesUnknownPortOrEmptyPath)
{
    FaultTable table;
    // "primary" is not a known port role, and an empty path is refused as well.
    EXPECT_FALSE(
        table.set(QStringLiteral("primary"), QStringLiteral("*"), {FaultMode::Down, 0, {}}));
    EXPECT_FALSE(table.set(QStringLiteral("check"), QString(), {FaultMode::Down, 0, {}}));
}

TEST(Faults, ShutDownCutsASlowAnswerShort)
{
    FaultTable table;
    table.shutDown();
    const auto before = std::chrono::steady_clock::now();
    // After shutDown() a long sleep returns early. The bound is 30 seconds rather than zero so
    // that a slow machine cannot fail the test.
    table.sleep(60000);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
}

TEST(ReplyCodePage, EncodesGbk)
{
    // Simplified and traditional characters both encode, ASCII passes through unchanged and empty
    // stays empty.
    EXPECT_EQ(EncodeReply(QStringLiteral("剩余天数")).toHex(), QByteArray("caa3d3e0cceccafd"));
    EXPECT_EQ(EncodeReply(QStringLiteral("剩餘天數")).toHex(), QByteArray("caa3f04eccec94b5"));
    EXPECT_EQ(EncodeReply(QStringLiteral("error")), QByteArray("error"));
    EXPECT_EQ(EncodeReply(QString()), QByteArray());
    // A character GBK lacks becomes "?" instead of breaking the reply.
    EXPECT_EQ(EncodeReply(QStringLiteral("a\U0001F600b")), QByteArray("a?b"));
}

} // namespace
} // namespace voltari::backend
