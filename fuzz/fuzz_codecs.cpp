// The Base64 decoder, the block swap, the space remover and the two layered decoders.

#include "fuzzcheck.h"

#include "backend/obscure.h"
#include "textweb/codecs.h"

#include <algorithm>

namespace {

bool inAlphabet(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
           u == u'+' || u == u'/';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace voltari;

    // Any text decodes; three characters per group of four, one or two for a tail of two
    // or three, nothing for a lone character.
    const QString input = fuzz::codeUnits(data, size);
    const QString decoded = DecodeBase64Text(input);
    qsizetype n = input.size();
    for (int pad = 0; pad < 2 && n > 0 && input.at(n - 1) == u'='; ++pad)
        --n;
    FUZZ_CHECK(decoded.size() == n / 4 * 3 + std::max<qsizetype>(n % 4 - 1, 0));
    if (std::all_of(input.begin(), input.begin() + n, inAlphabet))
        FUZZ_CHECK(std::all_of(decoded.begin(), decoded.end(),
                               [](QChar c) { return c.unicode() <= 0xFF; }));
    LayeredDecodeA(input);
    LayeredDecodeB(input);

    // The swap only moves characters, and the back end's unswap puts them back.
    const int k = size > 0 ? data[0] % 24 : 0;
    const QString swapped = SwapBlocks(input, k);
    FUZZ_CHECK(swapped.size() == input.size());
    const QByteArray latin = QString(input).toLatin1();
    FUZZ_CHECK(backend::UnswapBlocks(SwapBlocks(QString::fromLatin1(latin), k).toLatin1(), k) ==
               latin);

    const QString stripped = StripSpaces(input);
    FUZZ_CHECK(!stripped.contains(u' '));
    FUZZ_CHECK(stripped.size() == input.size() - input.count(u' '));

    // Decoding what the back end encodes gives the text back, one character per UTF-8 byte.
    // Obscured fields are short, and eight rounds of Base64 grow a text tenfold: the first
    // 512 bytes are enough.
    const QString plain = fuzz::text(data, std::min<std::size_t>(size, 512));
    const QString asBytes = QString::fromLatin1(plain.toUtf8());
    FUZZ_CHECK(DecodeBase64Text(backend::EncodeBase64Text(plain)) == asBytes);
    FUZZ_CHECK(LayeredDecodeA(backend::LayeredEncodeA(plain)) == asBytes);
    FUZZ_CHECK(LayeredDecodeB(backend::LayeredEncodeB(plain)) == asBytes);
    return 0;
}
