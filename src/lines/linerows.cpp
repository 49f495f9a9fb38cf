/*
 * Turns one area of the catalogue into rows for the line tree and holds the small texts shown
 * around it, each picked by language code through DisplayText. BuildAreaRows walks the area's keys
 * in order, splits each value into a record and makes a row whose delay is marked as not measured.
 * ReadDecimalInt is the one integer reader that the sort and colour code also use.
 */
#include "lines/linerows.h"

#include "service/linelist.h"
#include "shell/language.h"
#include "textweb/inidocument.h"

namespace voltari {

QString L2tpStatusText(int flag, int languageCode)
{
    if (flag == 1)
        return DisplayText(languageCode, u"yes", u"支持");
    return DisplayText(languageCode, u"-", u"不支持");
}

bool ReadDecimalInt(const QString &text, int *value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // toInt also takes "+" and "-"; refuse what it would read beyond decimal digits.
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        // Only ASCII digits count, since isDigit also accepts digits of other scripts; a sign is
        // allowed only in first place, so "-5" passes and "5-" fails.
        if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && (c == u'-' || c == u'+')))
            return false;
    }
    bool ok = false;
    // A digit string that passes the check can still overflow int; toInt then reports failure and
    // *value is left unchanged.
    const int v = t.toInt(&ok, 10);
    if (ok && value)
        *value = v;
    return ok;
}

QString NotAnIntegerMessage(const QString &text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

AreaRows BuildAreaRows(const IniDocument &catalogue, const QString &area, const QString &search,
                       int languageCode)
{
    AreaRows result;
    const QStringList keys = catalogue.keys(area);
    result.rows.reserve(std::size_t(keys.size()));
    for (const QString &key : keys) {
        const QString value = catalogue.value(area, key);
        if (value.isEmpty())
            continue;
        if (!search.isEmpty() && !key.contains(search, Qt::CaseSensitive))
            continue;
        const LineRecord record = SplitLineRecord(value);
        int flag = 0;
        // The first bad L2TP field ends the whole area, not just that row: later keys are not
        // read.
        if (!ReadDecimalInt(record.l2tpFlag, &flag)) {
            result.error = NotAnIntegerMessage(record.l2tpFlag);
            break;
        }
        ps row;
        row.name = key;
        row.ip = record.serverAddress();
        row.delay = QString::fromUtf16(kDelayNotMeasured);
        row.onlinerate = record.onlineRate;
        row.l2tpstatus = L2tpStatusText(flag, languageCode);
        row.marknum = record.markNumber;
        result.rows.push_back(std::move(row));
    }
    return result;
}

QString LineLabelText(const QString &lineName, int languageCode)
{
    return DisplayText(languageCode, u"Line:", u"当前节点：") + lineName;
}

QString ProbeRunningMessage(int languageCode)
{
    return DisplayText(languageCode, u"please close bat speed", u"请先关闭测速");
}

} // namespace voltari
