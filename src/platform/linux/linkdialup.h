#pragma once

// The part of a DialUpService the diallers share: entries in memory (readEntry never
// gives the password back), and the table of connections, each a DialLink run on a thread
// of its own, that status, addresses and counters queries go to. Every call may come from
// any thread while dials run. A dialler says how an entry is kept and how a link is made.

#include "platform/dialupservice.h"
#include "platform/linux/diallink.h"

#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace voltari {

class LinkDialUp : public DialUpService {
public:
    // Hangs up every link, waiting a short while for each.
    ~LinkDialUp() override;
    LinkDialUp(const LinkDialUp &) = delete;
    LinkDialUp &operator=(const LinkDialUp &) = delete;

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

protected:
    LinkDialUp() = default;

    // These run with the tables locked.
    // Keeps what the dialler keeps of an entry beyond memory: 0, or the error that refuses it.
    virtual int storeEntry(const DialEntry &entry);
    virtual void entryDeleted(const QString &name);
    // A new link for the entry, not started yet: 0, or the error that refuses the dial.
    virtual int makeLink(const DialEntry &entry, quintptr handle, ProgressSink progress,
                         std::shared_ptr<DialLink> &link) = 0;
    // Whether a link of the entry is dialling or up (for makeLink()).
    bool dialling(const QString &entryName) const;

    // Hangs up every link, waiting a short while for each, and hands back the entries.
    std::map<QString, DialEntry> closeAll();

private:
    struct Connection {
        std::shared_ptr<DialLink> link;
        std::thread thread;
    };

    std::shared_ptr<DialLink> find(quintptr handle);
    // Ends a connection already taken out of the table.
    static void finish(Connection &connection, int waitMs);

    mutable std::mutex m_mutex;
    std::map<QString, DialEntry> m_entries;
    std::map<quintptr, Connection> m_connections;
    quintptr m_nextHandle = 1;
};

} // namespace voltari
