/*
 * Checks the length-prefixed JSON framing that the helper daemon and client share, the readers
 * that turn JSON numbers and rows into fixed-width integers, and the rule that decides which
 * socket peers may talk to the daemon. FrameReader is fed with append and drained with next, so a
 * message comes out only once all of it has arrived. One bad frame sets failed, and nothing after
 * it is returned. The readers answer with an empty optional rather than a clamped or converted
 * value.
 */
#include "helper/peerpolicy.h"
#include "platform/helper/helperframe.h"

#include <QJsonDocument>
#include <QtEndian>

#include <gtest/gtest.h>

namespace voltari::helper {
namespace {

// Puts a length of the caller's choosing in front of any body, as four big-endian bytes, so the
// declared and actual sizes can disagree; rawFrame(3, "{x}") gives the bytes 00 00 00 03 followed
// by {x}.
QByteArray rawFrame(quint32 length, const QByteArray &body)
{
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian(length, frame.data());
    return frame + body;
}

TEST(HelperFrame, MessagesSurviveArrivingByteByByte)
{
    const QJsonObject first{{QStringLiteral("id"), 1}, {QStringLiteral("op"), QStringLiteral("hello")}};
    const QJsonObject second{{QStringLiteral("event"), QStringLiteral("x")},
                             {QStringLiteral("text"), QStringLiteral("线路")}};
    const QByteArray stream = EncodeFrame(first) + EncodeFrame(second);
    FrameReader reader;
    std::vector<QJsonObject> seen;
    // Appending one byte at a time splits even the four-byte length prefix across calls. The inner
    // loop drains whatever the latest byte completed, so each message is taken out as soon as its
    // last byte arrives.
    for (const char byte : stream) {
        reader.append(QByteArray(1, byte));
        while (auto message = reader.next())
            seen.push_back(*message);
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], first);
    EXPECT_EQ(seen[1], second);
    EXPECT_FALSE(reader.failed());
}

TEST(HelperFrame, BrokenFramesEndTheStream)
{
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty frame", rawFrame(0, {})},
        {"longer than the limit", rawFrame(quint32(kMaxFrame) + 1, "{}")},
        {"not JSON", rawFrame(3, "{x}")},
        {"an array", rawFrame(2, "[]")},
        {"a string", rawFrame(4, "\"ab\"")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FrameReader reader;
        // A valid frame follows each broken one in the same append, so passing shows the reader
        // does not resynchronise on it and hand it out.
        reader.append(c.bytes + EncodeFrame(QJsonObject{{QStringLiteral("id"), 2}}));
        EXPECT_FALSE(reader.next().has_value());
        EXPECT_TRUE(reader.failed());
        // Nothing after a broken frame is trusted.
        EXPECT_FALSE(reader.next().has_value());
    }
}

TEST(HelperFrame, NumbersAreReadOnlyWhenWholeAndInRange)
{
    // Values above 2^53 appear as strings, because a JSON double cannot hold every 64-bit integer.
    // ReadU64 takes a decimal string up to 2^64 - 1, while ReadU32 rejects strings outright. No
    // reader accepts a sign, fraction or out-of-range value where its type forbids one, and
    // ReadBool does not treat 0 as false.
    const QJsonObject values = QJsonDocument::fromJson(R"({
        "zero": 0, "max32": 4294967295, "over32": 4294967296, "negative": -1,
        "fraction": 1.5, "text": "12", "big": "18446744073709551615",
        "bigger": "18446744073709551616", "signed": "-3", "bool": true})")
                                   .object();
    auto v = [&](const char *key) { return values.value(QLatin1String(key)); };
    EXPECT_EQ(ReadU32(v("zero")), 0u);
    EXPECT_EQ(ReadU32(v("max32")), 4294967295u);
    EXPECT_FALSE(ReadU32(v("over32")));
    EXPECT_FALSE(ReadU32(v("negative")));
    EXPECT_FALSE(ReadU32(v("fraction")));
    EXPECT_FALSE(ReadU32(v("text")));
    EXPECT_FALSE(ReadU32(v("missing")));
    EXPECT_EQ(ReadI64(v("negative")), -1);
    EXPECT_EQ(ReadU64(v("big")), 18446744073709551615ull);
    EXPECT_FALSE(ReadU64(v("bigger")));
    EXPECT_FALSE(ReadU64(v("signed")));
    EXPECT_EQ(ReadU64(v("text")), 12u);
    EXPECT_EQ(ReadBool(v("bool")), true);
    EXPECT_FALSE(ReadBool(v("zero")));
    EXPECT_EQ(ReadU64(U64Value(18446744073709551615ull)), 18446744073709551615ull);
    EXPECT_EQ(ReadU64(U64Value(5)), 5u);
}

TEST(HelperFrame, RowsHaveExactlyTheirWidth)
{
    const quint32 cells[] = {1, 2, 3};
    const QJsonArray row = U32Row(cells);
    EXPECT_EQ(ReadU32Row(row, 3), (std::vector<quint32>{1, 2, 3}));
    // A width mismatch in either direction fails the whole row instead of truncating or padding
    // it.
    EXPECT_FALSE(ReadU32Row(row, 2));
    EXPECT_FALSE(ReadU32Row(row, 4));
    EXPECT_FALSE(ReadU32Row(QJsonArray{1, QStringLiteral("2"), 3}, 3));
    // A non-array fails even at width 0, so an empty object is not read as an empty row.
    EXPECT_FALSE(ReadU32Row(QJsonObject{}, 0));
}

TEST(PeerPolicy, RootAndGroupMembersOnly)
{
    constexpr gid_t kGroup = 500;
    const gid_t none[] = {0};
    const gid_t member[] = {27, kGroup};
    const gid_t other[] = {27, 100};
    // In the last case the allowed gid is 0, and a uid-1000 peer whose primary and supplementary
    // groups are all 0 is still refused, while the root case gets in through uid 0 alone.
    const struct {
        const char *name;
        uid_t uid;
        gid_t gid;
        std::span<const gid_t> groups;
        gid_t allowed;
        bool expected;
    } cases[] = {
        {"root", 0, 0, {}, kGroup, true},
        {"primary group", 1000, kGroup, {}, kGroup, true},
        {"supplementary group", 1000, 1000, member, kGroup, true},
        {"other groups", 1000, 1000, other, kGroup, false},
        {"no groups", 1000, 1000, {}, kGroup, false},
        {"group root does not open it", 1000, 0, none, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PeerAllowed(c.uid, c.gid, c.groups, c.allowed), c.expected);
    }
}

} // namespace
} // namespace voltari::helper
