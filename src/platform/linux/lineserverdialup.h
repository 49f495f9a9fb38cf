#pragma once

// DialUpService over TCP to the line servers of the reference back end (backend/README.md):
// what ./run.sh and the tests dial. Entries live in memory only, so a password is never
// written anywhere. Each dial runs on a thread of its own; every call may come from any
// thread while dials run.

#include "platform/dialupservice.h"
#include "platform/linux/linelink.h"

#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace voltari {

class LineServerDialUp : public DialUpService {
public:
    explicit LineServerDialUp(LineDialOptions options);
    // Hangs up every link, waiting a short while for each.
    ~LineServerDialUp() override;
    LineServerDialUp(const LineServerDialUp &) = delete;
    LineServerDialUp &operator=(const LineServerDialUp &) = delete;

    // The build's line port, or VOLTARI_LINE_PORT when that names a port (tests).
    static LineDialOptions optionsFromEnvironment();

    int writeEntry(const DialEntry &entry) override;
    std::optional<DialEntry> readEntry(const QString &name) override;
    bool entryExists(const QString &name) override;
    int deleteEntry(const QString &name) override;

    int dial(const QString &entryName, ProgressSink progress, quintptr &handle) override;
    LinkStatus status(quintptr handle) override;
    std::optional<LinkAddresses> addresses(quintptr handle) override;
    std::optional<LinkCounters> counters(quintptr handle) override;
    void resetCounters(quintptr handle) override;
    int hangUp(quintptr handle, int waitMs) override;
    std::optional<ActiveConnection> firstActive() override;

    static constexpr int kShutdownWaitMs = 3000;

private:
    struct Connection {
        std::shared_ptr<LineLink> link;
        std::thread thread;
    };

    std::shared_ptr<LineLink> find(quintptr handle);
    // Ends a connection already taken out of the table.
    static void finish(Connection &connection, int waitMs);

    const LineDialOptions m_options;
    std::mutex m_mutex;
    std::map<QString, DialEntry> m_entries;
    std::map<quintptr, Connection> m_connections;
    quintptr m_nextHandle = 1;
};

} // namespace voltari
