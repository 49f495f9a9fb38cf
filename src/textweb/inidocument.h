#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace voltari {

// A read-only INI document held in memory: sections and keys in the order of the text,
// names and values trimmed, names matched without regard to letter case. Lines may end
// in CR LF or LF; empty lines, lines starting with ";" and text before the first section
// are ignored. A section that appears twice continues the first one; of a key that appears
// twice in a section the first value counts. There is no limit on the number of lines.
class IniDocument {
public:
    IniDocument() = default;
    static IniDocument parse(QStringView text);

    QStringList sections() const;
    // Keys of a section in order; empty for an unknown section.
    QStringList keys(const QString &section) const;
    // 0 for an unknown section.
    int entryCount(const QString &section) const;
    bool hasSection(const QString &section) const;
    QString value(const QString &section, const QString &key,
                  const QString &defaultValue = QString()) const;

private:
    struct Section {
        QString name;
        QStringList keys;
        QStringList values;
        QHash<QString, int> index;  // folded key -> position
    };
    const Section *find(const QString &section) const;

    std::vector<Section> m_sections;
    QHash<QString, int> m_index;  // folded section name -> position
};

} // namespace voltari
