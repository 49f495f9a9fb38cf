// The split rule every reply parser relies on, and the helper object's Split5 / Split10.

#include "fuzzcheck.h"

#include "textweb/MYString.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace voltari;
    if (size < 2)
        return 0;
    // First byte: separator length (0 to 3); second: piece limit; the rest: the text.
    const int separatorLength = data[0] % 4;
    const int limit = data[1] % 12;
    const QString all = fuzz::text(data + 2, size - 2);
    const QString separator = all.left(separatorLength);
    const QString text = all.mid(separatorLength);

    const QStringList pieces = SplitPieces(text, separator);
    if (separator.isEmpty()) {
        FUZZ_CHECK(pieces == QStringList{text});
        return 0;
    }
    // The pieces joined are the text without the empty pieces: every piece but the last is
    // not empty, none holds the separator, and cutting the text gives the same pieces once
    // the empty ones (all but an empty last) are dropped.
    QStringList expected;
    const QStringList cut = text.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
    for (qsizetype i = 0; i < cut.size(); ++i) {
        if (!cut[i].isEmpty() || i == cut.size() - 1)
            expected << cut[i];
    }
    FUZZ_CHECK(pieces == expected);
    for (const QString &piece : pieces)
        FUZZ_CHECK(!piece.contains(separator));

    // A limit keeps the first pieces.
    const QStringList limited = SplitPieces(text, separator, limit);
    FUZZ_CHECK(limit == 0 ? limited == pieces : limited == pieces.mid(0, limit));

    const auto helper = NewStrings();
    helper->SetText(text);
    const auto five = helper->Split5(separator);
    const auto ten = helper->Split10(separator);
    for (qsizetype i = 0; i < 10; ++i) {
        const QString piece = pieces.value(i);
        if (i < 5)
            FUZZ_CHECK(five[std::size_t(i)] == piece);
        FUZZ_CHECK(ten[std::size_t(i)] == piece);
    }
    return 0;
}
