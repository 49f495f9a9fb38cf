/*
 * Tests the text codecs: MD5 in hex, a lenient base64 decoder, block swapping, space stripping,
 * two layered decoders, simplified and traditional Chinese conversion, and the system-language
 * index. Every decoding stage works on text that holds one byte per character, built with
 * fromLatin1. The layered decoders are checked in two ways: by round trips through local encoders
 * that undo each decoding stage in reverse order, and by fixed vectors. LocaleEnv clears LC_ALL,
 * LC_MESSAGES and LANG for each locale case and restores them afterwards, so the environment the
 * tests run in does not leak in.
 */
#include "textweb/codecs.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <iterator>
#include <optional>
#include <thread>
#include <vector>

namespace voltari {
namespace {

// "One character per byte" text, the form every decoding stage works on.
QString bytesAsText(const QByteArray &bytes)
{
    // fromLatin1 maps each byte 0–255 to the code point of the same value, so no byte is lost or
    // merged.
    return QString::fromLatin1(bytes);
}

QString encodeBase64Text(const QString &text)
{
    // toLatin1 keeps every byte only because every input here holds characters up to U+00FF.
    return QString::fromLatin1(text.toLatin1().toBase64());
}

// Recovers s from t = SwapBlocks(s, k). Swapping is its own inverse only from 2k
// characters on; between k and 2k it is a rotation, and up to k it changes nothing.
QString unswapBlocks(const QString &t, int k)
{
    // Worked example: with k = 3, SwapBlocks turns "abcd" into "dabc". Here len = 4 and moved = 1,
    // so mid(1) + left(1) gives "abc" + "d", which is "abcd" again.
    const qsizetype len = t.size();
    // From 2k characters on, swapping twice restores the text. For example, with k = 3, "abcdef"
    // becomes "defabc" and then "abcdef" again.
    if (len >= 2 * k)
        return SwapBlocks(t, k);
    if (len > k) {
        const qsizetype moved = len - k;
        return t.mid(moved) + t.left(moved);
    }
    return t;
}

// The back end's encoders: each decoding stage run backwards.
QString encodeLayeredB(const QString &plain)
{
    // The last stage applied here (swap size 5) is the first one LayeredDecodeB has to undo.
    const QString s2 = unswapBlocks(encodeBase64Text(plain), 4);
    const QString s1 = unswapBlocks(encodeBase64Text(s2), 7);
    return unswapBlocks(encodeBase64Text(s1), 5);
}

QString encodeLayeredA(const QString &plain)
{
    // Two rounds of base64 and unswapping, the 8-character pad, two more such rounds, and then
    // four bare base64 layers on the outside.
    QString s = unswapBlocks(encodeBase64Text(plain), 3);
    s = unswapBlocks(encodeBase64Text(s), 6);
    s.prepend(QStringLiteral("#pad8ch#")); // dropped by the decoder's fourth step
    s = unswapBlocks(encodeBase64Text(s), 5);
    s = unswapBlocks(encodeBase64Text(s), 6);
    for (int i = 0; i < 4; ++i)
        s = encodeBase64Text(s);
    return s;
}

// The digests are lowercase hex, so Md5Hex must produce lowercase.
TEST(CodecMd5, Rfc1321TestSuite)
{
    const struct {
        const char16_t *input;
        const char *digest;
    } cases[] = {
        {u"", "d41d8cd98f00b204e9800998ecf8427e"},
        {u"a", "0cc175b9c0f1b6a831c399e269772661"},
        {u"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {u"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {u"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {u"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto &c : cases) {
        const QString input = QString::fromUtf16(c.input);
        EXPECT_EQ(Md5Hex(input), QLatin1String(c.digest)) << input.toStdString();
    }
}

TEST(CodecMd5, ChineseIsHashedThroughUtf8)
{
    // printf '%s' '汉字' | md5sum
    EXPECT_EQ(Md5Hex(QStringLiteral(u"汉字")), QStringLiteral("8a97ee1fcddc24870fb66b4b58c41214"));
}

// Worked example for "QUJD": Q=16, U=20, J=9, D=3. 16<<2 | 20>>4 = 65 'A', (20&15)<<4 | 9>>2 = 66
// 'B', (9&3)<<6 | 3 = 67 'C'. Up to two trailing "=" are dropped. A leftover group of 2 or 3
// characters yields 1 or 2 bytes, and a single leftover character yields nothing.
TEST(CodecBase64, DecodesTable)
{
    const struct {
        const char16_t *input;
        QString expected;
        const char *what;
    } cases[] = {
        {u"QUJD", QStringLiteral("ABC"), "one full group"},
        {u"QUI=", QStringLiteral("AB"), "one padding character"},
        {u"QQ==", QStringLiteral("A"), "two padding characters"},
        {u"QUJ", QStringLiteral("AB"), "three characters without padding"},
        {u"QQ", QStringLiteral("A"), "two characters without padding"},
        {u"", QString(), "empty"},
        {u"=", QString(), "padding only"},
        {u"==", QString(), "two paddings only"},
        {u"Q", QString(), "a lone character"},
        {u"QUJDQ", QStringLiteral("ABC"), "a lone trailing character"},
        {u"QUJD=", QStringLiteral("ABC"), "padding after a full group"},
        {u"dm9sdGFyaQ==", QStringLiteral("voltari"), "several groups"},
        // Only two "=" go; the third counts as an unknown character.
        {u"QQ===", QStringLiteral(u"A\u000F"), "three padding characters"},
        // Unknown characters are position -1: every bit they feed is set.
        {u"*UJD", QStringLiteral(u"\u00FDBC"), "unknown first character"},
        {u"Q*JD", QStringLiteral(u"C\u00F2C"), "unknown second character"},
        {u"QU*D", QStringLiteral(u"AO\u00C3"), "unknown third character"},
        {u"QU=D", QStringLiteral(u"AO\u00C3"), "padding inside a group"},
        {u"QUJ*", QStringLiteral(u"AB\uFFFF"), "unknown fourth character"},
        {u"QUJ\u00E9QUJD", QStringLiteral(u"AB\uFFFFABC"), "unknown non-ASCII character"},
        {u"gMP/", QStringLiteral(u"\u0080\u00C3\u00FF"), "high bytes"},
        {u"AAEC", QStringLiteral(u"\u0000\u0001\u0002"), "low bytes"},
    };
    for (const auto &c : cases) {
        const QString got = DecodeBase64Text(QString::fromUtf16(c.input));
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST(CodecBase64, EveryByteValueIsOneCharacter)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    // Qt's standard base64 of all 256 byte values must decode to 256 characters, each equal to its
    // byte.
    const QString decoded = DecodeBase64Text(QString::fromLatin1(all.toBase64()));
    ASSERT_EQ(decoded.size(), 256);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(decoded.at(b).unicode(), b);
}

// The first k characters trade places with the next k, and the rest stays. Between k and 2k
// characters, the tail of length len − k moves to the front. Text of up to k characters and k = 0
// leave the input unchanged.
TEST(CodecSwap, Table)
{
    const struct {
        const char16_t *input;
        int k;
        const char16_t *expected;
    } cases[] = {
        {u"abcdefghij", 3, u"defabcghij"},
        {u"abcdef", 3, u"defabc"},
        {u"abcd", 3, u"dabc"},
        {u"abc", 3, u"abc"},
        {u"ab", 3, u"ab"},
        {u"", 3, u""},
        {u"abcdefghij", 5, u"fghijabcde"},
        {u"abcdefghij", 0, u"abcdefghij"},
    };
    for (const auto &c : cases) {
        const QString input = QString::fromUtf16(c.input);
        EXPECT_EQ(SwapBlocks(input, c.k), QString::fromUtf16(c.expected))
            << input.toStdString() << " k=" << c.k;
    }
}

// Only U+0020 is removed; tab, newline and no-break space stay. The dotted addresses therefore run
// together.
TEST(CodecStripSpaces, Table)
{
    const struct {
        const char16_t *input;
        const char16_t *expected;
    } cases[] = {
        {u" 1  .  2 ", u"1.2"},
        {u"     ", u""},
        {u"", u""},
        {u"0.0.0.0     0.0.0.0  192.168.1.1", u"0.0.0.00.0.0.0192.168.1.1"},
        {u"a\tb \u00A0c\n", u"a\tb\u00A0c\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StripSpaces(QString::fromUtf16(c.input)), QString::fromUtf16(c.expected));
}

struct LayeredCase {
    const char *what;
    QString plain; // one character per byte
};

// Payloads are byte text, so the Chinese name travels as its UTF-8 bytes. The single-character and
// empty cases exercise the shortest inputs of the swap stages.
std::vector<LayeredCase> layeredPayloads()
{
    return {
        {"IPv4 address", QStringLiteral("10.8.0.1")},
        {"long IPv4 address", QStringLiteral("203.119.224.255")},
        {"host name", QStringLiteral("hk-03.lines.example.net")},
        {"Chinese user name as UTF-8", bytesAsText(QStringLiteral(u"张三_vpn2024").toUtf8())},
        {"password with symbols", QStringLiteral("p@ss/w+rd=?")},
        {"single character", QStringLiteral("x")},
        {"empty", QString()},
    };
}

TEST(CodecLayeredB, RoundTripsBackEndEncoding)
{
    for (const LayeredCase &c : layeredPayloads())
        EXPECT_EQ(LayeredDecodeB(encodeLayeredB(c.plain)), c.plain) << c.what;
}

TEST(CodecLayeredA, RoundTripsBackEndEncoding)
{
    for (const LayeredCase &c : layeredPayloads())
        EXPECT_EQ(LayeredDecodeA(encodeLayeredA(c.plain)), c.plain) << c.what;
}

TEST(CodecLayered, KnownVectors)
{
    // Produced by a separate implementation of the back end's encoders.
    EXPECT_EQ(LayeredDecodeB(QStringLiteral("k1ha1VVFYVQwTTBkMDFVOQ==")),
              QStringLiteral("10.8.0.1"));
    EXPECT_EQ(LayeredDecodeA(QStringLiteral(
                  "VmtkNGEyRldXa2hsUkZwV1lXdEthRlJzV25OV01XUnlWbTFHYTJKR2NFWlZiWFF3VmpGYVZWSnJXbFZX"
                  "YlZKNlZsUkJlRkpXV25GVmJHUk9ZbXhLYUZaVldrWlBWa0pTVUZRd1BRPT0=")),
              QStringLiteral("user1"));
}

// toLatin1 turns the decoded byte characters back into the UTF-8 bytes, and fromUtf8 rebuilds the
// name from them.
TEST(CodecLayered, ChineseUserNameSurvivesAsUtf8Bytes)
{
    const QString name = QStringLiteral(u"张三_vpn2024");
    const QString decoded = LayeredDecodeA(encodeLayeredA(bytesAsText(name.toUtf8())));
    EXPECT_EQ(QString::fromUtf8(decoded.toLatin1()), name);
}

TEST(CodecLayered, ForeignInputGivesByteCharacters)
{
    // Text the encoders never made decodes to garbage, but still one byte (or the
    // U+FFFF of an unknown fourth character) per character.
    for (const char16_t *input : {u"not base64 at all!", u"====", u"汉字汉字汉字汉字", u"QUJD"}) {
        // The inputs cover non-base64 text, bare padding, non-Latin-1 text and plain base64 that
        // the layered encoders never made.
        const QString text = QString::fromUtf16(input);
        for (const QString &decoded : {LayeredDecodeA(text), LayeredDecodeB(text)}) {
            for (const QChar ch : decoded)
                EXPECT_TRUE(ch.unicode() <= 0xFF || ch.unicode() == 0xFFFF) << int(ch.unicode());
        }
    }
    // Empty input must decode to empty output for both decoders.
    EXPECT_EQ(LayeredDecodeA(QString()), QString());
    EXPECT_EQ(LayeredDecodeB(QString()), QString());
}

TEST(CodecChineseScript, ConvertsBothWays)
{
    const struct {
        const char16_t *simplified;
        const char16_t *traditional;
    } cases[] = {
        {u"汉字繁简转换", u"漢字繁簡轉換"},
        {u"连接失败", u"連接失敗"},
        {u"线路", u"線路"},
        {u"", u""},
        {u"VPN 1.2.3", u"VPN 1.2.3"},
    };
    // Each pair is converted in both directions; ASCII and empty text pass through unchanged.
    for (const auto &c : cases) {
        const QString simplified = QString::fromUtf16(c.simplified);
        const QString traditional = QString::fromUtf16(c.traditional);
        EXPECT_EQ(ToTraditional(simplified), traditional) << simplified.toStdString();
        EXPECT_EQ(ToSimplified(traditional), simplified) << traditional.toStdString();
    }
}

TEST(CodecChineseScript, KeepsLengthOfMixedText)
{
    const QString mixed = QStringLiteral(u"线路 hk-01: 连接成功 😀 (简体) 𠮷 ok");
    // An unpaired high and an unpaired low surrogate around a Han character. Conversion must
    // neither pair them nor drop them, and it must keep the length unchanged.
    const QString lone = QString(QChar(0xD800)) + QStringLiteral(u"汉") + QChar(0xDC00);
    for (const QString &text : {mixed, lone}) {
        const QString traditional = ToTraditional(text);
        const QString simplified = ToSimplified(text);
        ASSERT_EQ(traditional.size(), text.size());
        ASSERT_EQ(simplified.size(), text.size());
        // Everything outside Chinese script passes unchanged.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i).unicode() < 0x80 || text.at(i).isSurrogate()) {
                EXPECT_EQ(traditional.at(i), text.at(i)) << i;
                EXPECT_EQ(simplified.at(i), text.at(i)) << i;
            }
        }
    }
    EXPECT_EQ(ToTraditional(mixed), QStringLiteral(u"線路 hk-01: 連接成功 😀 (簡體) 𠮷 ok"));
}

TEST(CodecChineseScript, SafeFromSeveralThreads)
{
    const QString simplified = QStringLiteral(u"汉字繁简转换，连接线路失败，请检查网络设置");
    const QString expected = ToTraditional(simplified);
    // If the conversion changed nothing, the thread check below would prove nothing.
    ASSERT_NE(expected, simplified);

    constexpr int threadCount = 6;
    std::vector<std::optional<QString>> mismatch(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // Vary the text so that threads also fill the cache concurrently.
                const QString input = simplified + QChar(char16_t(0x4E00 + t * 200 + i));
                const QString got = ToTraditional(input);
                // Only the prefix is compared, since the appended character's converted form is
                // not fixed here; the length must still match.
                if (got.left(simplified.size()) != expected || got.size() != input.size()) {
                    // Each thread writes only its own slot, and the slots are read only after
                    // every join.
                    mismatch[t] = got;
                    return;
                }
            }
        });
    }
    for (std::thread &th : threads)
        th.join();
    for (int t = 0; t < threadCount; ++t)
        EXPECT_FALSE(mismatch[t].has_value()) << "thread " << t;
}

// Anything after "." or "@" is ignored. Only en_US, zh_CN and zh_TW get their own indexes (0, 1,
// 2), and everything else, including a bare language, C, POSIX and empty, gives 3.
TEST(CodecSystemLanguage, IndexForLocaleName)
{
    const struct {
        const char *locale;
        int index;
    } cases[] = {
        {"en_US", 0},
        {"en_US.UTF-8", 0},
        {"en_US.ISO-8859-1@x", 0},
        {"zh_CN", 1},
        {"zh_CN.UTF-8", 1},
        {"zh_CN.GB18030", 1},
        {"zh_TW", 2},
        {"zh_TW.UTF-8", 2},
        {"zh_TW@radical", 2},
        {"zh_HK.UTF-8", 3},
        {"en_GB.UTF-8", 3},
        {"en", 3},
        {"zh", 3},
        {"C", 3},
        {"POSIX", 3},
        {"C.UTF-8", 3},
        {"", 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SystemLanguageIndexFor(QLatin1String(c.locale)), c.index) << c.locale;
}

// Sets the locale variables for one test and puts the old values back.
class LocaleEnv {
public:
    // Saves both the value and whether the variable was set, since qgetenv returns an empty array
    // both for unset and for set-but-empty variables.
    LocaleEnv()
    {
        for (std::size_t i = 0; i < std::size(names); ++i) {
            saved[i] = qgetenv(names[i]);
            wasSet[i] = qEnvironmentVariableIsSet(names[i]);
            // Each case starts with none of the three variables set.
            qunsetenv(names[i]);
        }
    }
    ~LocaleEnv()
    {
        for (std::size_t i = 0; i < std::size(names); ++i) {
            if (wasSet[i])
                qputenv(names[i], saved[i]);
            else
                qunsetenv(names[i]);
        }
    }
    // A copy would restore the same variables a second time from stale values.
    LocaleEnv(const LocaleEnv &) = delete;
    LocaleEnv &operator=(const LocaleEnv &) = delete;

    // Listed in precedence order, which the values array in ReadsLocaleVariablesInPrecedence
    // follows index for index.
    static constexpr const char *names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

private:
    QByteArray saved[std::size(names)];
    bool wasSet[std::size(names)] = {};
};

// LC_ALL overrides LC_MESSAGES, which overrides LANG. An empty string in the table means the
// variable stays unset.
TEST(CodecSystemLanguage, ReadsLocaleVariablesInPrecedence)
{
    const struct {
        const char *lcAll;
        const char *lcMessages;
        const char *lang;
        int index;
    } cases[] = {
        {"", "", "zh_CN.UTF-8", 1},
        {"", "zh_TW.UTF-8", "zh_CN.UTF-8", 2},
        {"en_US.UTF-8", "zh_TW.UTF-8", "zh_CN.UTF-8", 0},
        {"", "", "de_DE.UTF-8", 3},
        {"", "", "", 3},
    };
    for (const auto &c : cases) {
        // A fresh LocaleEnv for each case is destroyed at the end of the iteration, so no case
        // sees another's variables.
        LocaleEnv env;
        const char *values[] = {c.lcAll, c.lcMessages, c.lang};
        for (std::size_t i = 0; i < std::size(values); ++i) {
            if (*values[i])
                qputenv(LocaleEnv::names[i], values[i]);
        }
        EXPECT_EQ(SystemLanguageIndex(), c.index)
            << c.lcAll << '|' << c.lcMessages << '|' << c.lang;
    }
}

} // namespace
} // namespace voltari
