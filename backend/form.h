#pragma once

// Strict reading of form bodies and query strings: a request whose percent-encoding
// or UTF-8 is broken is refused instead of being guessed at.

#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace voltari::backend {

class FormFields {
public:
    void add(const QString &name, const QString &value);
    bool has(const QString &name) const;
    // The first value of the name; empty when missing.
    QString value(const QString &name) const;
    // The first of the names that is missing, or an empty text when all are present.
    QString firstMissing(const QStringList &names) const;
    QStringList names() const;
    // Every field in the order it came.
    const std::vector<std::pair<QString, QString>> &fields() const { return m_fields; }

private:
    std::vector<std::pair<QString, QString>> m_fields;
};

// "a=1&b=2" with "+" for space and %XX escapes of UTF-8 bytes. Empty pieces between
// ampersands are skipped, so "viewstr=k&&viewuser=u" has two fields. Returns nothing
// for a bad escape or bytes that are not UTF-8.
std::optional<FormFields> ParseForm(std::string_view encoded);

// The query part of a request target ("/path?query"); empty when there is none.
std::string_view QueryOf(std::string_view target);

// Percent-decoding of one component; nothing on a bad escape or invalid UTF-8.
std::optional<QString> DecodeComponent(std::string_view encoded);

} // namespace voltari::backend
