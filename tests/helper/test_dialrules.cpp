// What the daemon lets through of dial requests, and the values both sides exchange.
#include "platform/helper/dialcodec.h"
#include "platform/helper/dialrules.h"
#include "platform/helper/helperframe.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace voltari::helper {
namespace {

// The password mixes a quote, a backslash, a space and non-ASCII text, so the codec round trip
// below exercises escaping.
DialEntry sampleEntry()
{
    DialEntry entry;
    entry.name = QStringLiteral("0612 1:2:3 99");
    entry.phoneNumber = QStringLiteral("203.0.113.7");
    entry.protocol = DialProtocol::L2tp;
    entry.deviceName = QStringLiteral("WAN Miniport (L2TP)");
    entry.strongEncryption = true;
    entry.allowPap = true;
    entry.headerCompression = false;
    entry.userName = QStringLiteral("bob");
    entry.password = QStringLiteral("p\"w\\ 密码");
    return entry;
}

// A name of exactly kMaxEntryNameLength passes and one more character fails. Empty names, path
// separators, line breaks, NUL, DEL and C1 controls are all refused with CannotFindEntry.
TEST(DialRulesTest, EntryNames)
{
    struct Case {
        QString name;
        int error;
    };
    const Case cases[] = {
        {QStringLiteral("0612 1:2:3 99"), 0},
        {QStringLiteral(".."), 0}, // names become hexadecimal file names
        {QString(kMaxEntryNameLength, u'n'), 0},
        {QString(), dialerror::CannotFindEntry},
        {QString(kMaxEntryNameLength + 1, u'n'), dialerror::CannotFindEntry},
        {QStringLiteral("../x"), dialerror::CannotFindEntry},
        {QStringLiteral("a/b"), dialerror::CannotFindEntry},
        {QStringLiteral("a\nb"), dialerror::CannotFindEntry},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), dialerror::CannotFindEntry},
        {QStringLiteral("a\x7f"), dialerror::CannotFindEntry},
        {QStringLiteral("a") + QChar(0x85), dialerror::CannotFindEntry}, // C1 control
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const DialRefusal refusal = CheckEntryName(c.name);
        EXPECT_EQ(refusal.error, c.error);
        // Every refusal must give a reason, and an accepted name none.
        EXPECT_EQ(refusal.why.isEmpty(), c.error == 0);
    }
}

// Each case changes one field of the sample entry. Host names are accepted as servers. Server text
// that starts with '-', or holds a space, ';' or a line break, is refused with NameNotResolved, as
// is an empty one. A bad name reports the name error, and an overlong device name
// PortNotAvailable.
TEST(DialRulesTest, Entries)
{
    struct Case {
        const char *what;
        // The cases use lambdas without captures, which convert to this plain function pointer and
        // so fit in a const array.
        void (*change)(DialEntry &);
        int error;
    };
    const Case cases[] = {
        {"as built", [](DialEntry &) {}, 0},
        {"host name", [](DialEntry &e) { e.phoneNumber = QStringLiteral("vpn.example.test"); }, 0},
        {"bad name", [](DialEntry &e) { e.name = QStringLiteral("../x"); },
         dialerror::CannotFindEntry},
        {"option", [](DialEntry &e) { e.phoneNumber = QStringLiteral("-x"); },
         dialerror::NameNotResolved},
        {"space", [](DialEntry &e) { e.phoneNumber = QStringLiteral("a b"); },
         dialerror::NameNotResolved},
        {"shell", [](DialEntry &e) { e.phoneNumber = QStringLiteral("a;reboot"); },
         dialerror::NameNotResolved},
        {"line break", [](DialEntry &e) { e.phoneNumber = QStringLiteral("1.2.3.4\n"); },
         dialerror::NameNotResolved},
        {"no server", [](DialEntry &e) { e.phoneNumber.clear(); }, dialerror::NameNotResolved},
        {"long device",
         [](DialEntry &e) { e.deviceName = QString(kMaxDeviceNameLength + 1, u'd'); },
         dialerror::PortNotAvailable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DialEntry entry = sampleEntry();
        c.change(entry);
        EXPECT_EQ(CheckDialEntry(entry).error, c.error);
    }
}

// Negative waits become 0 and 30000 is the ceiling. Asking for 2^50 shows a value far beyond int
// range is clamped rather than wrapped.
TEST(DialRulesTest, HangUpWaitsAreCapped)
{
    const std::pair<qint64, int> cases[] = {
        {-5, 0}, {0, 0}, {5000, 5000}, {30000, 30000}, {30001, 30000}, {qint64(1) << 50, 30000}};
    for (const auto &[asked, waited] : cases)
        EXPECT_EQ(ClampHangUpWait(asked), waited) << asked;
}

TEST(DialCodecTest, EntriesTravelWithThePasswordOnlyWhenAsked)
{
    const DialEntry entry = sampleEntry();
    const auto back = DialEntryFromJson(DialEntryToJson(entry, WithPassword::Yes));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, entry.name);
    EXPECT_EQ(back->phoneNumber, entry.phoneNumber);
    EXPECT_EQ(back->protocol, DialProtocol::L2tp);
    EXPECT_EQ(back->deviceName, entry.deviceName);
    EXPECT_TRUE(back->strongEncryption);
    EXPECT_TRUE(back->allowPap);
    EXPECT_FALSE(back->headerCompression);
    // The sample never sets softwareCompression, yet it reads back true.
    EXPECT_TRUE(back->softwareCompression);
    EXPECT_EQ(back->userName, entry.userName);
    EXPECT_EQ(back->password, entry.password);

    // Without the password the key is absent, and reading it back gives an empty password rather
    // than a failure. A missing userName, by contrast, fails in the next test.
    const QJsonObject without = DialEntryToJson(entry, WithPassword::No);
    EXPECT_FALSE(without.contains(QStringLiteral("password")));
    EXPECT_EQ(DialEntryFromJson(without)->password, QString());
}

// Each case changes one field of an otherwise readable object: a missing required field, a wrong
// JSON type, an unknown or null protocol. Each of these rejects the whole entry.
TEST(DialCodecTest, MalformedEntriesAreNotRead)
{
    const QJsonObject good = DialEntryToJson(sampleEntry(), WithPassword::Yes);
    struct Case {
        const char *field;
        QJsonValue value; // undefined: left out
    };
    const Case cases[] = {
        {"name", QJsonValue(QJsonValue::Undefined)},
        {"name", 7},
        {"phoneNumber", QJsonArray{1}},
        {"protocol", QStringLiteral("ipsec")},
        {"protocol", QJsonValue::Null},
        {"allowPap", QStringLiteral("true")},
        {"remoteDefaultGateway", 1},
        {"password", 12},
        {"userName", QJsonValue(QJsonValue::Undefined)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        QJsonObject object = good;
        // An undefined value in the table stands for a field to leave out.
        if (c.value.isUndefined())
            object.remove(QLatin1String(c.field));
        else
            object.insert(QLatin1String(c.field), c.value);
        EXPECT_FALSE(DialEntryFromJson(object));
    }
    // A value that is not an object at all is refused.
    EXPECT_FALSE(DialEntryFromJson(QJsonValue(QStringLiteral("entry"))));
    // The unaltered object reads back, so each failure above comes from its one change.
    EXPECT_TRUE(DialEntryFromJson(good));
}

TEST(DialCodecTest, LinkValuesRoundTrip)
{
    const LinkStatus status{dialstate::Disconnected, dialerror::Disconnected};
    const auto statusBack = LinkStatusFromJson(LinkStatusToJson(status));
    ASSERT_TRUE(statusBack);
    EXPECT_EQ(statusBack->state, dialstate::Disconnected);
    EXPECT_EQ(statusBack->error, dialerror::Disconnected);
    // A state of 70000 is out of range and makes the status unreadable.
    EXPECT_FALSE(
        LinkStatusFromJson({{QStringLiteral("state"), 70000}, {QStringLiteral("error"), 0}}));

    // Counters beyond 2^53 travel as text and come back exact.
    const LinkCounters counters{(quint64(1) << 60) + 1, 3000};
    const auto countersBack = LinkCountersFromJson(LinkCountersToJson(counters));
    ASSERT_TRUE(countersBack);
    EXPECT_EQ(countersBack->bytesSent, counters.bytesSent);
    EXPECT_EQ(countersBack->bytesReceived, 3000u);
    // Absent counters encode to something that reads back as absent again.
    EXPECT_FALSE(LinkCountersFromJson(LinkCountersToJson(std::nullopt)));

    const auto addresses = LinkAddressesFromJson(
        LinkAddressesToJson(LinkAddresses{QStringLiteral("10.0.0.2"), QStringLiteral("10.0.0.1")}));
    ASSERT_TRUE(addresses);
    EXPECT_EQ(addresses->serverAddress, QStringLiteral("10.0.0.1"));

    // The progress is wrapped with the same Event framing and name the daemon sends.
    const auto progress = DialProgressFromJson(
        Event(QLatin1String(kDialProgressEvent),
              DialProgressFields(9, dialstate::Connected, QStringLiteral("up"))));
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->handle, 9u);
    EXPECT_EQ(progress->state, dialstate::Connected);
    // An event under another name is not taken for progress.
    EXPECT_FALSE(DialProgressFromJson({{QStringLiteral("event"), QStringLiteral("other")}}));
}

} // namespace
} // namespace voltari::helper
