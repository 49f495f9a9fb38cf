// What a probe result does to a row, and the lines of the speed test window.
#include "lines/probing.h"
#include "lines/speedtest.h"
#include "shell/language.h"
#include "textweb/codecs.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

// The delay is 90% of the round trip in milliseconds, truncated. For example, 47,000 microseconds
// is 47 ms, 42.3 after scaling, so 42. 1,100 gives 0.99 and so 0, while 1,112 gives 1.0008 and so
// 1. A negative time gives 0.
TEST(Probing, DelayIsTheWholePartOfNinetyPercent)
{
    const struct {
        qint64 rttMicros;
        int delay;
    } cases[] = {
        {47'000, 42}, {4'000, 3},        {0, 0},  {1'100, 0}, {1'112, 1},
        {250, 0},     {3'999'999, 3599}, {-5, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ProbeDelayMs(c.rttMicros), c.delay) << c.rttMicros;
}

TEST(Probing, ProbeUsesTheFixedParameters)
{
    // The periodic probe uses a 56-byte payload, TTL 64 and a 4-second timeout, and passes the
    // host through unchanged.
    const EchoRequest r = ProbeRequest(u"10.0.0.1"_s);
    EXPECT_EQ(r.host, u"10.0.0.1"_s);
    EXPECT_EQ(r.payloadSize, 56);
    EXPECT_EQ(r.ttl, 64);
    EXPECT_EQ(r.timeoutMs, 4000);
}

TEST(Probing, OutcomeByStatusAndLanguage)
{
    // The no-reply text indexed by language code 0 to 3; codes 0 and 1 share the same text.
    const QString noReply[] = {u"禁ping"_s, u"禁ping"_s, u"Unknown"_s, ToTraditional(u"禁ping"_s)};
    for (int language = 0; language <= 3; ++language) {
        // A reply is stored as a delay in every language: 47,000 microseconds gives "42", as in
        // the delay test above.
        const ProbeOutcome reply = ProbeOutcomeFor({EchoStatus::Reply, 47'000}, language);
        EXPECT_TRUE(reply.store);
        EXPECT_EQ(reply.delay, u"42"_s);
        EXPECT_FALSE(reply.lost);
        for (EchoStatus silent : {EchoStatus::TimedOut, EchoStatus::Unreachable,
                                  EchoStatus::SendFailed, EchoStatus::NameNotResolved}) {
            // Every silent status stores that language's no-reply text and marks the line lost.
            const ProbeOutcome o = ProbeOutcomeFor({silent, 0}, language);
            EXPECT_TRUE(o.store);
            EXPECT_TRUE(o.lost);
            EXPECT_EQ(o.delay, noReply[language]) << language;
        }
        // Without a socket nothing is known about the line: the row keeps its value.
        const ProbeOutcome none = ProbeOutcomeFor({EchoStatus::NoSocket, 0}, language);
        EXPECT_FALSE(none.store);
        EXPECT_FALSE(none.lost);
        EXPECT_TRUE(none.noSocket);
        // Nor when probing stopped while the echo waited.
        const ProbeOutcome stopped = ProbeOutcomeFor({EchoStatus::Cancelled, 0}, language);
        EXPECT_FALSE(stopped.store);
        EXPECT_FALSE(stopped.lost);
        EXPECT_FALSE(stopped.noSocket);
    }
}

TEST(Probing, CaptionTellsWhetherProbingRuns)
{
    EXPECT_TRUE(ProbeCaptionSaysRunning(u"Pause Speed"_s, LanguageEnglish));
    EXPECT_TRUE(ProbeCaptionSaysRunning(u"暂停测速"_s, LanguageSimplified));
    // LanguageUnset matches the Simplified pause text.
    EXPECT_TRUE(ProbeCaptionSaysRunning(u"暂停测速"_s, LanguageUnset));
    EXPECT_TRUE(ProbeCaptionSaysRunning(ToTraditional(u"暂停测速"_s), LanguageTraditional));
    // The pause text of another language does not count.
    EXPECT_FALSE(ProbeCaptionSaysRunning(u"Pause Speed"_s, LanguageSimplified));
    EXPECT_FALSE(ProbeCaptionSaysRunning(u"批量测速"_s, LanguageSimplified));
    EXPECT_EQ(ProbeStartCaption(LanguageEnglish), u"Bat Speed"_s);
    // The counter joins its two numbers with a slash in argument order; when stopped, both sides
    // read PNA.
    EXPECT_EQ(ProbeCounterText(12, 10), u"12/10"_s);
    EXPECT_EQ(ProbeStoppedCounterText(), u"PNA/PNA"_s);
}

// A reply shows whole milliseconds, truncated and without the probe's 90% scaling, so 35,400
// microseconds gives 35. Below 1,000 it reads "time<1 ms". From 1,000,000 on, a reply is shown as
// timed out, like TimedOut and Unreachable.
TEST(SpeedTest, ResultLines)
{
    const struct {
        EchoResult result;
        std::optional<QString> line;
    } cases[] = {
        {{EchoStatus::Reply, 35'400}, u"A:  time=35 ms"_s},
        {{EchoStatus::Reply, 1'000}, u"A:  time=1 ms"_s},
        {{EchoStatus::Reply, 999'999}, u"A:  time=999 ms"_s},
        {{EchoStatus::Reply, 0}, u"A:  time<1 ms"_s},
        {{EchoStatus::Reply, 900}, u"A:  time<1 ms"_s},
        {{EchoStatus::Reply, 1'000'000}, u"Request timed out."_s},
        {{EchoStatus::TimedOut, 0}, u"Request timed out."_s},
        {{EchoStatus::Unreachable, 0}, u"Request timed out."_s},
        // These end the test.
        {{EchoStatus::NameNotResolved, 0}, std::nullopt},
        {{EchoStatus::SendFailed, 0}, std::nullopt},
        {{EchoStatus::NoSocket, 0}, std::nullopt},
        {{EchoStatus::Cancelled, 0}, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SpeedTestResultLine(u"A"_s, c.result), c.line)
            << int(c.result.status) << " " << c.result.rttMicros;
}

TEST(SpeedTest, OnlyAMissingIcmpPermissionIsToldAsANotice)
{
    // Only NoSocket turns into a notice, and that notice is the text NoIcmpMessage gives for the
    // same language.
    for (int language = 0; language <= 3; ++language)
        EXPECT_EQ(SpeedTestEndNotice({EchoStatus::NoSocket, 0}, language),
                  NoIcmpMessage(language));
    for (EchoStatus status : {EchoStatus::Reply, EchoStatus::TimedOut, EchoStatus::Unreachable,
                              EchoStatus::SendFailed, EchoStatus::NameNotResolved,
                              EchoStatus::Cancelled})
        EXPECT_EQ(SpeedTestEndNotice({status, 0}, LanguageEnglish), std::nullopt)
            << int(status);
}

TEST(SpeedTest, LabelIsTheTextUpToTheFirstComma)
{
    // The label is the first non-empty piece before a comma; an empty input gives an empty label.
    const std::pair<QString, QString> cases[] = {
        {u"HK1,BGP"_s, u"HK1"_s}, {u"HK1,BGP,2"_s, u"HK1"_s},
        {u"HK1"_s, u"HK1"_s},     {u",HK1"_s, u"HK1"_s}, // empty pieces are dropped
        {QString(), QString()},
    };
    for (const auto &[text, label] : cases)
        EXPECT_EQ(SpeedTestLabel(text), label) << text.toStdString();
}

TEST(SpeedTest, NoLineChosen)
{
    // An empty line, a blank line or the placeholder prompt all count as no line.
    EXPECT_TRUE(SpeedTestHasNoLine(QString()));
    EXPECT_TRUE(SpeedTestHasNoLine(u"  "_s));
    EXPECT_TRUE(SpeedTestHasNoLine(u"请选择服务器"_s));
    EXPECT_FALSE(SpeedTestHasNoLine(u"HK1"_s));
    // The speed test asks for a 32-byte payload and a 1-second timeout, smaller than the periodic
    // probe's 56 bytes and 4 seconds.
    const EchoRequest r = SpeedTestRequest(u"127.0.0.1"_s);
    EXPECT_EQ(r.payloadSize, 32);
    EXPECT_EQ(r.timeoutMs, 1000);
}

} // namespace
} // namespace voltari
