// The back end's encoders must produce exactly what the client's decoders undo.
#include "backend/obscure.h"

#include "backendtest.h"
#include "buildsettings.h"
#include "textweb/codecs.h"

#include <gtest/gtest.h>

namespace voltari::backend {
namespace {

// Inputs of every length from 0 to 40 cover the short and long cases of each block swap.
QStringList textsOfAllLengths()
{
    // The source is 50 characters long, so every prefix from 0 to 40 characters is distinct. It
    // mixes letters, digits, '.', '-' and '_'.
    const QString source = QStringLiteral("Vx7.host-name_0123456789abcdefghijKLMNOPQRSTUVWXYZ");
    QStringList texts;
    for (int n = 0; n <= 40; ++n)
        texts.append(source.left(n));
    return texts;
}

TEST(Obscure, LayeredEncodeBRoundTripsThroughTheClientDecoder)
{
    QStringList texts = textsOfAllLengths();
    // Dotted addresses and a host name are added alongside the prefixes.
    texts << QStringLiteral("127.0.1.1") << QStringLiteral("255.255.255.255")
          << QStringLiteral("dead-a.voltari.invalid");
    for (const QString &text : texts) {
        const QString encoded = LayeredEncodeB(text);
        // The back end's encoder and the client's decoder must agree exactly: decoding the encoded
        // text gives back the input for every length.
        EXPECT_EQ(voltari::LayeredDecodeB(encoded), text) << "encoded " << encoded.toStdString();
    }
}

TEST(Obscure, LayeredEncodeARoundTripsThroughTheClientDecoder)
{
    for (const QString &text : textsOfAllLengths()) {
        const QString encoded = LayeredEncodeA(text);
        EXPECT_EQ(voltari::LayeredDecodeA(encoded), text) << "encoded " << encoded.toStdString();
    }
}

TEST(Obscure, EncodingsAreDeterministicAndOpaque)
{
    // The same input always gives the same output.
    EXPECT_EQ(LayeredEncodeA(QStringLiteral("secret99")),
              LayeredEncodeA(QStringLiteral("secret99")));
    // The plain text must not show through in the encoded result.
    EXPECT_FALSE(LayeredEncodeA(QStringLiteral("secret99")).contains(QStringLiteral("secret")));
    EXPECT_FALSE(LayeredEncodeB(QStringLiteral("127.0.1.1")).contains(QStringLiteral("127")));
}

TEST(Obscure, TwiceBase64IsUndoneByTwoClientDecodes)
{
    for (const QString &text : textsOfAllLengths()) {
        // Encoding twice is undone by decoding twice, the inner encoding being removed last.
        const QString encoded = EncodeBase64Text(EncodeBase64Text(text));
        EXPECT_EQ(voltari::DecodeBase64Text(voltari::DecodeBase64Text(encoded)), text);
    }
}

TEST(Obscure, EncodeBase64TextKnownValues)
{
    // Three bytes make four characters with no padding; two bytes need one '=' and one byte needs
    // two.
    EXPECT_EQ(EncodeBase64Text(QStringLiteral("ABC")), QStringLiteral("QUJD"));
    EXPECT_EQ(EncodeBase64Text(QStringLiteral("AB")), QStringLiteral("QUI="));
    EXPECT_EQ(EncodeBase64Text(QStringLiteral("A")), QStringLiteral("QQ=="));
    // Empty input gives empty output.
    EXPECT_EQ(EncodeBase64Text(QString()), QString());
}

TEST(Obscure, UnswapBlocksUndoesTheClientSwap)
{
    // With block size 3, "defabcghij" becomes "abcdefghij": the first two blocks trade places back
    // and the tail is left alone. A 4-byte input also comes back, as "dabc" becomes "abcd".
    EXPECT_EQ(UnswapBlocks("defabcghij", 3), QByteArray("abcdefghij"));
    EXPECT_EQ(UnswapBlocks("dabc", 3), QByteArray("abcd"));
    const QByteArray source = "abcdefghijklmnopqrstu";
    // Swaps every prefix of 0 to 21 bytes with the client's SwapBlocks, for every block size from
    // 1 to 8, and expects UnswapBlocks to undo each one.
    for (int k = 1; k <= 8; ++k) {
        for (int n = 0; n <= source.size(); ++n) {
            const QString swapped = voltari::SwapBlocks(QString::fromLatin1(source.left(n)), k);
            EXPECT_EQ(UnswapBlocks(swapped.toLatin1(), k), source.left(n))
                << "k=" << k << " n=" << n;
        }
    }
}

TEST(Obscure, Md5HexMatchesRfc1321AndTheClient)
{
    // Fixed digests for empty input and "abc". The mixed non-ASCII input must hash as the client's
    // Md5Hex does, which holds only if both sides turn the text into the same bytes.
    EXPECT_EQ(Md5Hex(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(Md5Hex(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    const QString chinese = QStringLiteral("张三zhangsan");
    EXPECT_EQ(Md5Hex(chinese), voltari::Md5Hex(chinese));
}

TEST(Obscure, ViewKeyKnownValues)
{
    struct Case {
        QString user, password, key;
    };
    // Each key is 8 hex digits. Empty user and password still produce a key.
    const Case cases[] = {
        {QStringLiteral("demo"), QStringLiteral("demo123"), QStringLiteral("3bbed32f")},
        {QStringLiteral("张三"), QStringLiteral("zhangsan123"), QStringLiteral("29ed7c7f")},
        {QString(), QString(), QStringLiteral("38ace244")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ViewKey(c.user, c.password), c.key) << c.user.toStdString();
}

// The client's side: hashes at login, check codes at first show, the code of a dial.
QString clientCheckCode(const QString &u, const QString &p)
{
    using voltari::Md5Hex;
    // The chain builds two salted double hashes, one of the user name and one of the password. a
    // hashes both with salt A; b hashes a with salt B. The result hashes a, the constant and b in
    // that order.
    const auto s = [](const char *v) { return QString::fromLatin1(v); };
    const QString userHash = Md5Hex(Md5Hex(u) + s(build::kUserSalt));
    const QString passHash = Md5Hex(Md5Hex(p) + s(build::kPassSalt));
    const QString a = Md5Hex(userHash + passHash + s(build::kCheckSaltA));
    const QString b = Md5Hex(a + s(build::kCheckSaltB));
    return Md5Hex(a + s(build::kCheckConstant) + b);
}

TEST(Obscure, CheckCodeMatchesTheClientDerivation)
{
    for (const auto &[u, p] : {std::pair{QStringLiteral("demo"), QStringLiteral("demo123")},
                               std::pair{QStringLiteral("张三"), QStringLiteral("zhangsan123")}}) {
        const QString code = CheckCode(u, p);
        EXPECT_EQ(code, clientCheckCode(u, p));
        // The code is 32 hex digits, and changing one character of the password changes it.
        EXPECT_EQ(code.size(), 32);
    }
    EXPECT_NE(CheckCode(QStringLiteral("demo"), QStringLiteral("demo123")),
              CheckCode(QStringLiteral("demo"), QStringLiteral("demo124")));
}

} // namespace
} // namespace voltari::backend
