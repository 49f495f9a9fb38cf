#pragma once

// The status reports the back end received, for tests: every field in the order it came
// and the reply given. Not thread-safe on its own; the Backend's lock covers it.

#include <QJsonArray>
#include <QString>

#include <deque>
#include <utility>
#include <vector>

namespace voltari::backend {

class StatusLog {
public:
    using Fields = std::vector<std::pair<QString, QString>>;

    void add(const Fields &fields, const QString &reply);
    void clear() { m_entries.clear(); }
    // [{"fields": [[name, value], ...], "reply": text}, ...], oldest first.
    QJsonArray report() const;

    // The oldest reports are forgotten beyond this many; longer names and values are cut.
    static constexpr std::size_t kMaxEntries = 1000;
    static constexpr qsizetype kMaxText = 256;

private:
    struct Entry {
        Fields fields;
        QString reply;
    };
    std::deque<Entry> m_entries;
};

} // namespace voltari::backend
