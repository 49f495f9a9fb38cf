// The INI reader behind the line and route catalogues.

#include "fuzzcheck.h"

#include "textweb/inidocument.h"

#include <QSet>

namespace {

using voltari::IniDocument;

// The document written out again: one line per section and per key.
QString written(const IniDocument &doc)
{
    // Builds INI text in the order that sections() and keys() return; since the checks below keep
    // keys free of '=' and newlines and values free of newlines, each written line reads back as
    // exactly one entry.
    QString out;
    for (const QString &section : doc.sections()) {
        out += QLatin1Char('[') + section + QLatin1String("]\n");
        for (const QString &key : doc.keys(section))
            out += key + QLatin1Char('=') + doc.value(section, key) + QLatin1Char('\n');
    }
    return out;
}

// Compares two documents through their own lookups, section by section and key by key, with list
// equality, so a reordered section or key counts as a different document just as a changed value
// does.
bool sameDocument(const IniDocument &a, const IniDocument &b)
{
    if (a.sections() != b.sections())
        return false;
    for (const QString &section : a.sections()) {
        const QStringList keys = a.keys(section);
        if (keys != b.keys(section))
            return false;
        for (const QString &key : keys) {
            if (a.value(section, key) != b.value(section, key))
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const IniDocument doc = IniDocument::parse(voltari::fuzz::text(data, size));

    // Names are stored case-folded, so "Net" and "net" are one section, and a second listing of
    // either fails the check below.
    QSet<QString> sectionNames;
    for (const QString &section : doc.sections()) {
        FUZZ_CHECK(section == section.trimmed());
        FUZZ_CHECK(doc.hasSection(section));
        // Section lookup trims its argument, so the name wrapped in a space and a tab still finds
        // it.
        FUZZ_CHECK(doc.hasSection(QLatin1Char(' ') + section + QLatin1Char('\t')));
        // A section that appears twice continues the first one.
        FUZZ_CHECK(!sectionNames.contains(section.toCaseFolded()));
        sectionNames.insert(section.toCaseFolded());

        const QStringList keys = doc.keys(section);
        // entryCount must agree with keys(), e.g. a section holding a and b gives 2 from both.
        FUZZ_CHECK(doc.entryCount(section) == keys.size());
        QSet<QString> keyNames;
        for (const QString &key : keys) {
            FUZZ_CHECK(!key.isEmpty() && key == key.trimmed() && !key.contains(u'='));
            FUZZ_CHECK(!key.startsWith(u';') && !key.contains(u'\n'));
            FUZZ_CHECK(!keyNames.contains(key.toCaseFolded()));
            keyNames.insert(key.toCaseFolded());
            // Values come back trimmed and on one line, which is what lets written() put each on
            // its own line.
            const QString value = doc.value(section, key, QStringLiteral("-"));
            FUZZ_CHECK(value == value.trimmed() && !value.contains(u'\n'));
            // Key lookup trims its argument too, so " key " yields the same value as key.
            FUZZ_CHECK(doc.value(section, QLatin1Char(' ') + key + QLatin1Char(' ')) == value);
        }
    }
    // Reading the document written out again gives the same document.
    FUZZ_CHECK(sameDocument(IniDocument::parse(written(doc)), doc));
    return 0;
}
