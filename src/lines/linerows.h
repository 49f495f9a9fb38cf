#pragma once

// The rows of the line tree and how an area of the catalogue becomes rows.

#include <QString>

#include <vector>

namespace voltari {

class IniDocument;

// One row of vt1; the row owns its texts.
struct ps {
    QString ip;         // decoded server address
    QString name;       // line name (the catalogue key)
    QString delay;      // "NA" until probed, whole milliseconds, or a no-reply text
    QString lostpacket; // never set
    QString sendtimes;  // never set
    qint32 losttimes = 0;
    QString onlinerate;
    QString l2tpstatus; // display text of the L2TP flag
    QString marknum;    // the line kind
};

inline constexpr const char16_t *kDelayNotMeasured = u"NA";

// "yes"/"支持" for flag 1, "-"/"不支持" for any other number, by language code.
QString L2tpStatusText(int flag, int languageCode);

// Delphi-style integer reading of a record field: optional sign and decimal digits,
// surrounding blanks allowed. Nothing else is a number.
bool ReadDecimalInt(const QString &text, int *value);

struct AreaRows {
    std::vector<ps> rows;
    // Set when a line's L2TP field is not a number: the rows before it are kept.
    QString error;
};

// Rows of an area in catalogue order. Keys with an empty value get no row; a non-empty
// search keeps only names containing it (case-sensitive).
AreaRows BuildAreaRows(const IniDocument &catalogue, const QString &area, const QString &search,
                       int languageCode);

// The message shown when a line's L2TP field cannot be read as a number.
QString NotAnIntegerMessage(const QString &text);

// "Line:" + name / "当前节点：" + name; only the fixed prefix is converted for Traditional.
QString LineLabelText(const QString &lineName, int languageCode);

// Area changes are refused while batch probing runs.
QString ProbeRunningMessage(int languageCode);

} // namespace voltari
