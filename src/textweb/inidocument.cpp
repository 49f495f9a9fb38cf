/*
 * Parses INI text into sections of ordered key/value pairs and answers lookups that ignore letter
 * case. parse keeps sections in first-seen order with a case-folded name index into m_sections,
 * and each Section keeps parallel keys and values lists plus a folded-key index into them. Every
 * query goes through find, which trims and folds the section name the same way parse did.
 */
#include "textweb/inidocument.h"

namespace voltari {

namespace {
QString fold(const QString &name)
{
    // Case folding, not lower-casing, gives names that differ only in case one index entry.
    return name.toCaseFolded();
}
} // namespace

IniDocument IniDocument::parse(QStringView text)
{
    IniDocument doc;
    Section *current = nullptr;
    qsizetype pos = 0;
    const qsizetype size = text.size();
    while (pos < size) {
        // A last line without '\n' is still read; "\r\n" endings are handled just below.
        qsizetype end = text.indexOf(u'\n', pos);
        if (end < 0)
            end = size;
        QStringView line = text.mid(pos, end - pos);
        pos = end + 1;
        if (line.endsWith(u'\r'))
            line.chop(1);
        line = line.trimmed();
        // Only ';' at the start of a trimmed line marks a comment; "#" has no special meaning.
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        // "[ a ]" names section "a"; "[]" names a section with an empty name.
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString name = line.mid(1, line.size() - 2).trimmed().toString();
            const QString key = fold(name);
            auto found = doc.m_index.constFind(key);
            if (found == doc.m_index.constEnd()) {
                doc.m_index.insert(key, int(doc.m_sections.size()));
                doc.m_sections.push_back(Section{name, {}, {}, {}});
                // current is taken after the push_back, since a push may move the stored sections.
                current = &doc.m_sections.back();
            } else {
                // A repeated header reopens the earlier section, and its later keys join it.
                current = &doc.m_sections[size_t(*found)];
            }
            continue;
        }
        if (!current)
            continue; // text before the first section
        // Splits at the first '=', so "a=b=c" gives key "a" and value "b=c".
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString name = line.left(eq).trimmed().toString();
        if (name.isEmpty())
            continue;
        const QString folded = fold(name);
        // The first occurrence of a key wins; later ones are ignored, across reopened sections
        // too.
        if (current->index.contains(folded))
            continue;
        current->index.insert(folded, int(current->keys.size()));
        current->keys.append(name);
        // The value is kept as written: quotes and any trailing "; text" stay in it.
        current->values.append(line.mid(eq + 1).trimmed().toString());
    }
    return doc;
}

const IniDocument::Section *IniDocument::find(const QString &section) const
{
    const auto found = m_index.constFind(fold(section.trimmed()));
    // Stored indexes are positions in m_sections, which only parse changes.
    return found == m_index.constEnd() ? nullptr : &m_sections[size_t(*found)];
}

QStringList IniDocument::sections() const
{
    QStringList names;
    names.reserve(qsizetype(m_sections.size()));
    for (const Section &s : m_sections)
        names.append(s.name);
    return names;
}

QStringList IniDocument::keys(const QString &section) const
{
    const Section *s = find(section);
    // Keys come in their written case and first-seen order.
    return s ? s->keys : QStringList();
}

int IniDocument::entryCount(const QString &section) const
{
    const Section *s = find(section);
    return s ? int(s->keys.size()) : 0;
}

bool IniDocument::hasSection(const QString &section) const
{
    return find(section) != nullptr;
}

QString IniDocument::value(const QString &section, const QString &key,
                           const QString &defaultValue) const
{
    const Section *s = find(section);
    if (!s)
        return defaultValue;
    const auto found = s->index.constFind(fold(key.trimmed()));
    // A missing section or key gives defaultValue; a key with an empty value gives empty text, not
    // the default.
    return found == s->index.constEnd() ? defaultValue : s->values.at(*found);
}

} // namespace voltari
