/*
 * Reads URL-encoded forms and query strings into an ordered list of name/value pairs. ParseForm
 * splits the text on "&", splits each piece at its first "=", and sends both halves through
 * DecodeComponent, which turns "+" into a space and %XX into a byte, and refuses a cut-off or
 * non-hex escape or bytes that do not round-trip through UTF-8. FormFields keeps the fields in
 * arrival order, duplicates included, and every lookup scans them and takes the first match.
 * QueryOf takes the text between "?" and "#" of a request target.
 */
#include "backend/form.h"

namespace voltari::backend {

void FormFields::add(const QString &name, const QString &value)
{
    // Duplicates are appended, not merged, so has() and value() only ever see the first field of a
    // name.
    m_fields.emplace_back(name, value);
}

bool FormFields::has(const QString &name) const
{
    for (const auto &field : m_fields) {
        if (field.first == name)
            return true;
    }
    return false;
}

// A missing name and a present but empty value both give an empty text; use has() to tell them
// apart.
QString FormFields::value(const QString &name) const
{
    for (const auto &field : m_fields) {
        if (field.first == name)
            return field.second;
    }
    return {};
}

// Checks in the order of the given list, not of the form, so with neither "a" nor "b" present the
// answer is "a". An empty list gives an empty text.
QString FormFields::firstMissing(const QStringList &names) const
{
    for (const QString &name : names) {
        if (!has(name))
            return name;
    }
    return {};
}

QStringList FormFields::names() const
{
    QStringList result;
    for (const auto &field : m_fields)
        result.append(field.first);
    return result;
}

namespace {

// Accepts both letter cases and gives -1 for any other character, which DecodeComponent treats as
// a bad escape.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<QString> DecodeComponent(std::string_view encoded)
{
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(encoded.size()));
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '+') {
            bytes.append(' ');
        } else if (c == '%') {
            // An escape needs two more characters: in "a%4" (size 3) the "%" is at 1 and 1 + 2 >=
            // 3, so it is refused, while "%41" (size 3, "%" at 0) passes.
            if (i + 2 >= encoded.size())
                return std::nullopt;
            const int high = hexValue(encoded[i + 1]);
            const int low = hexValue(encoded[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            // For example "%C3" gives 12 * 16 + 3 = 195.
            bytes.append(static_cast<char>(high * 16 + low));
            // Skips the two hex digits; the loop's ++i then moves past the second one.
            i += 2;
        } else {
            bytes.append(c);
        }
    }
    // Valid UTF-8 survives the round trip; anything else comes back changed.
    QString text = QString::fromUtf8(bytes);
    // For example a lone "%FF" decodes to a replacement character whose UTF-8 form is three bytes,
    // so the comparison fails and the component is refused.
    if (text.toUtf8() != bytes)
        return std::nullopt;
    return text;
}

std::optional<FormFields> ParseForm(std::string_view encoded)
{
    FormFields fields;
    while (!encoded.empty()) {
        const std::size_t amp = encoded.find('&');
        const std::string_view piece = encoded.substr(0, amp);
        // Without a further "&" the rest becomes empty, so this piece is the last one.
        encoded = amp == std::string_view::npos ? std::string_view() : encoded.substr(amp + 1);
        // Skips doubled and trailing ampersands, as in "a=1&&b=2&".
        if (piece.empty())
            continue;
        const std::size_t eq = piece.find('=');
        const auto name = DecodeComponent(piece.substr(0, eq));
        // A piece without "=" gives an empty value ("flag" becomes flag=""), and only the first
        // "=" splits, so "a=b=c" gives a="b=c".
        const auto value = DecodeComponent(eq == std::string_view::npos ? std::string_view()
                                                                        : piece.substr(eq + 1));
        // One bad component refuses the whole form; no partial result is returned.
        if (!name || !value)
            return std::nullopt;
        fields.add(*name, *value);
    }
    return fields;
}

std::string_view QueryOf(std::string_view target)
{
    // "/p?a=1#x" gives "a=1"; "/p" and "/p?" both give an empty view.
    const std::size_t mark = target.find('?');
    if (mark == std::string_view::npos)
        return {};
    std::string_view query = target.substr(mark + 1);
    // A fragment never reaches a server, but a careless client may send one.
    return query.substr(0, query.find('#'));
}

} // namespace voltari::backend
