/*
 * Keeps a bounded in-memory log of status reports. add copies each report with every name and
 * value cut to kMaxText and at most 32 fields, and drops the oldest entries beyond kMaxEntries.
 * report renders the log as JSON, oldest first.
 */
#include "backend/statuslog.h"

#include <QJsonObject>

namespace voltari::backend {

void StatusLog::add(const Fields &fields, const QString &reply)
{
    Entry entry;
    // A client may send anything: keep a bounded copy.
    for (std::size_t i = 0; i < fields.size() && i < 32; ++i)
        entry.fields.emplace_back(fields[i].first.left(kMaxText), fields[i].second.left(kMaxText));
    // Unlike the fields, the reply is stored at full length.
    entry.reply = reply;
    m_entries.push_back(std::move(entry));
    while (m_entries.size() > kMaxEntries)
        m_entries.pop_front();
}

QJsonArray StatusLog::report() const
{
    QJsonArray list;
    for (const Entry &entry : m_entries) {
        QJsonArray fields;
        for (const auto &[name, value] : entry.fields)
            fields.append(QJsonArray{name, value});
        list.append(QJsonObject{{QStringLiteral("fields"), fields},
                                {QStringLiteral("reply"), entry.reply}});
    }
    return list;
}

} // namespace voltari::backend
