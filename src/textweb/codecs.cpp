/*
 * Text helpers: an MD5 hex digest, a lenient Base64 decoder that turns each decoded byte into one
 * UTF-16 character, block swapping, two fixed decode pipelines built from these, space removal,
 * one-for-one Chinese script conversion through ICU transliterators, and a locale-to-language
 * index. In each pipeline a round swaps blocks and then decodes, and its output is the next
 * round's input. Script conversion goes through one lazily created converter whose mutex guards
 * both transliterators and their per-character caches, so each distinct character costs at most
 * one ICU call per direction.
 */
#include "textweb/codecs.h"

#include <QCryptographicHash>
#include <QHash>
#include <QStringView>

#include <unicode/utrans.h>

#include <array>
#include <mutex>
#include <string_view>

namespace voltari {

QString Md5Hex(const QString &text)
{
    // toHex gives 32 lower-case hex digits for the 16-byte digest.
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5);
    return QString::fromLatin1(digest.toHex());
}

namespace {

// Zero-based position in the Base64 alphabet; anything else is -1 (all bits set).
int base64Position(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
        return u - u'A';
    if (u >= u'a' && u <= u'z')
        return u - u'a' + 26;
    if (u >= u'0' && u <= u'9')
        return u - u'0' + 52;
    if (u == u'+')
        return 62;
    if (u == u'/')
        return 63;
    return -1;
}

// Unsigned arithmetic keeps the two's complement bits of -1 without signed-shift
// pitfalls; each output character is the low 16 bits of the formula.
QChar firstByte(unsigned a, unsigned b)
{
    // Worked: positions a=19, b=22 give (76 & 0xFC) | (1 & 0x03) = 77; the masks keep the result
    // within 0..255 even when a or b is -1.
    return QChar(static_cast<char16_t>(((a << 2) & 0xFCu) | ((b >> 4) & 0x03u)));
}

QChar secondByte(unsigned b, unsigned c)
{
    // Worked: b=22, c=5 give (352 & 0xF0 = 0x60) | (1 & 0x0F) = 0x61.
    return QChar(static_cast<char16_t>(((b << 4) & 0xF0u) | ((c >> 2) & 0x0Fu)));
}

QChar thirdByte(unsigned c, unsigned d)
{
    // d is not masked: an unknown fourth character gives U+FFFF.
    return QChar(static_cast<char16_t>(((c << 6) & 0xC0u) | d));
}

} // namespace

QString DecodeBase64Text(const QString &text)
{
    // Only two trailing '=' are dropped; a third, or an '=' elsewhere, is read as an unknown
    // character at position -1.
    qsizetype n = text.size();
    if (n > 0 && text.at(n - 1) == u'=')
        --n;
    if (n > 0 && text.at(n - 1) == u'=')
        --n;

    // Casting -1 to unsigned gives all bits set, which the masks in the byte helpers then cut
    // down.
    auto pos = [&text](qsizetype i) { return static_cast<unsigned>(base64Position(text.at(i))); };

    QString result;
    // n/4*3 covers the full groups and 2 more covers the longest tail.
    result.reserve(n / 4 * 3 + 2);
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        const unsigned a = pos(i), b = pos(i + 1), c = pos(i + 2), d = pos(i + 3);
        result += firstByte(a, b);
        result += secondByte(b, c);
        result += thirdByte(c, d);
    }
    // A tail of 2 characters gives one more character, 3 give two, 1 gives none; e.g. 10
    // characters after trimming give two groups (6 characters) plus 2 from the tail of 2.
    const qsizetype rest = n - i;
    if (rest >= 2)
        result += firstByte(pos(i), pos(i + 1));
    if (rest == 3)
        result += secondByte(pos(i + 1), pos(i + 2));
    return result;
}

QString SwapBlocks(const QString &text, int k)
{
    if (k <= 0)
        return text;
    // mid and left clamp at the end: "abcdefg" with k=5 gives "fg" + "abcde" + "" = "fgabcde";
    // text no longer than k comes back unchanged.
    return text.mid(k, k) + text.left(k) + text.mid(2 * qsizetype(k));
}

QString LayeredDecodeB(const QString &text)
{
    // Each round swaps blocks of the previous round's decoded text, so the sizes 5, 7, 4 apply
    // only in this order.
    QString s = DecodeBase64Text(SwapBlocks(text, 5));
    s = DecodeBase64Text(SwapBlocks(s, 7));
    return DecodeBase64Text(SwapBlocks(s, 4));
}

QString LayeredDecodeA(const QString &text)
{
    QString s = text;
    // Four plain Base64 rounds first, with no swapping.
    for (int i = 0; i < 4; ++i)
        s = DecodeBase64Text(s);
    s = DecodeBase64Text(SwapBlocks(s, 6));
    s = DecodeBase64Text(SwapBlocks(s, 5));
    // Drops the first eight characters before the last two rounds; shorter text becomes empty.
    s = s.mid(8);
    s = DecodeBase64Text(SwapBlocks(s, 6));
    return DecodeBase64Text(SwapBlocks(s, 3));
}

QString StripSpaces(const QString &text)
{
    QString result = text;
    result.remove(QChar(u' '));
    return result;
}

namespace {

// The values index m_directions: slot 0 holds the Hans-Hant transliterator, slot 1 the Hant-Hans
// one, as opened in the constructor.
enum class Script { Traditional = 0, Simplified = 1 };

// One transliterator per direction, opened once and shared by every thread; ICU
// transliterators are not safe for concurrent use, so calls and the caches share a lock.
class ScriptConverter {
public:
    static ScriptConverter &instance()
    {
        // A function-local static is built on the first call, once even when threads race, and
        // destroyed at exit, which closes the transliterators.
        static ScriptConverter converter;
        return converter;
    }

    QString convert(const QString &text, Script script)
    {
        QString result = text;
        std::lock_guard lock(m_mutex);
        Direction &dir = m_directions.at(static_cast<std::size_t>(script));
        // A direction that failed to open leaves the text unchanged.
        if (!dir.trans)
            return result;
        const qsizetype n = result.size();
        for (qsizetype i = 0; i < n;) {
            const char16_t u = result.at(i).unicode();
            // A valid surrogate pair is mapped as one code point; map returns either the input or
            // another pair-sized code point, so the two units are rewritten in place.
            if (QChar::isHighSurrogate(u) && i + 1 < n && result.at(i + 1).isLowSurrogate()) {
                const char32_t mapped = map(dir, QChar::surrogateToUcs4(u, result.at(i + 1)));
                result[i] = QChar::highSurrogate(mapped);
                result[i + 1] = QChar::lowSurrogate(mapped);
                i += 2;
                continue;
            }
            // ASCII is skipped without a lookup and lone surrogates stay; for a BMP input map
            // returns only a non-surrogate single unit or the input, so the cast to char16_t loses
            // nothing.
            if (u >= 0x80 && !QChar::isSurrogate(u))
                result[i] = QChar(static_cast<char16_t>(map(dir, u)));
            ++i;
        }
        return result;
    }

private:
    struct Direction {
        UTransliterator *trans = nullptr;
        // Grows by one entry per distinct character converted; read and written only under
        // m_mutex.
        QHash<char32_t, char32_t> cache;
    };

    // Private, so instance() is the only way to get one; a direction whose open fails keeps a null
    // trans.
    ScriptConverter()
    {
        open(m_directions[0], u"Hans-Hant");
        open(m_directions[1], u"Hant-Hans");
    }

    ~ScriptConverter()
    {
        for (Direction &dir : m_directions) {
            if (dir.trans)
                utrans_close(dir.trans);
        }
    }

    ScriptConverter(const ScriptConverter &) = delete;
    ScriptConverter &operator=(const ScriptConverter &) = delete;

    static void open(Direction &dir, std::u16string_view id)
    {
        UErrorCode status = U_ZERO_ERROR;
        dir.trans = utrans_openU(id.data(), static_cast<int32_t>(id.size()), UTRANS_FORWARD,
                                 nullptr, 0, nullptr, &status);
        // On failure any handle returned is closed, so trans is either open or null.
        if (U_FAILURE(status)) {
            if (dir.trans)
                utrans_close(dir.trans);
            dir.trans = nullptr;
        }
    }

    // A character that would change its length in UTF-16 stays as it is, so the
    // text keeps its length and every index into it stays valid.
    static char32_t map(Direction &dir, char32_t cp)
    {
        const auto cached = dir.cache.constFind(cp);
        if (cached != dir.cache.cend())
            return *cached;

        char32_t mapped = cp;
        // 16 units leave room for a result longer than the input, which is then refused below.
        std::array<UChar, 16> buf{};
        int32_t len = 0;
        if (cp > 0xFFFF) {
            buf[0] = QChar::highSurrogate(cp);
            buf[1] = QChar::lowSurrogate(cp);
            len = 2;
        } else {
            buf[0] = static_cast<UChar>(cp);
            len = 1;
        }
        const int32_t inLen = len;
        // Start 0 and limit len ask ICU to transliterate the whole character.
        int32_t limit = len;
        UErrorCode status = U_ZERO_ERROR;
        utrans_transUChars(dir.trans, buf.data(), &len, static_cast<int32_t>(buf.size()), 0, &limit,
                           &status);
        // Only a result of the same length is taken: one BMP character turned into two units gives
        // len 2, not 1, and the input stays.
        if (U_SUCCESS(status) && len == inLen) {
            if (len == 1 && !QChar::isSurrogate(buf[0]))
                mapped = buf[0];
            else if (len == 2 && QChar::isHighSurrogate(buf[0]) && QChar::isLowSurrogate(buf[1]))
                mapped = QChar::surrogateToUcs4(buf[0], buf[1]);
        }
        // Unchanged results are cached as well, so a character ICU leaves alone is asked about
        // only once.
        dir.cache.insert(cp, mapped);
        return mapped;
    }

    std::mutex m_mutex;
    std::array<Direction, 2> m_directions;
};

} // namespace

QString ToTraditional(const QString &text)
{
    return ScriptConverter::instance().convert(text, Script::Traditional);
}

QString ToSimplified(const QString &text)
{
    return ScriptConverter::instance().convert(text, Script::Simplified);
}

int SystemLanguageIndexFor(const QString &localeName)
{
    // "zh_CN.UTF-8" and "zh_TW@radical" name the same language as "zh_CN" and "zh_TW".
    qsizetype end = localeName.size();
    // The earlier of the two stops wins: in "en_US.UTF-8@x" the '.' at index 5 ends the name.
    for (const QChar stop : {QChar(u'.'), QChar(u'@')}) {
        const qsizetype at = localeName.indexOf(stop);
        if (at >= 0 && at < end)
            end = at;
    }
    QString name = localeName.left(end);
    // "zh-TW" matches like "zh_TW", and the comparison below ignores case, so "ZH_cn" gives 1.
    name.replace(QChar(u'-'), QChar(u'_'));

    struct Known {
        QStringView name;
        int index;
    };
    static constexpr Known known[] = {{u"en_US", 0}, {u"zh_CN", 1}, {u"zh_TW", 2}};
    for (const Known &k : known) {
        if (name.compare(k.name, Qt::CaseInsensitive) == 0)
            return k.index;
    }
    // A bare language such as "zh", or "C", gives 3.
    return 3;
}

int SystemLanguageIndex()
{
    // The locale variables in their usual order of precedence for message language.
    for (const char *var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(var);
        // The first non-empty variable decides even when it names an unknown locale: LC_ALL=C
        // gives 3 without looking at LANG.
        if (!value.isEmpty())
            return SystemLanguageIndexFor(value);
    }
    return 3;
}

} // namespace voltari
