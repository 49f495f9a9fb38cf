#pragma once

// DialUpService over pppd: PPTP through pptp as pppd's pty, plain L2TP (no IPsec) through
// a private xl2tpd that starts pppd. An entry is an options file in the client's runtime
// folder, the only place its password is written; each dial runs on a thread of its own.

#include "platform/dialupservice.h"
#include "platform/linux/pppfiles.h"
#include "platform/linux/pppoptions.h"

#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace voltari {

class PppLink;

struct PppDialOptions {
    PppPrograms programs;
    QString runtimeFolder = PppFiles::defaultFolder();
};

class PppDialUp : public DialUpService {
public:
    explicit PppDialUp(PppDialOptions options);
    // Hangs up every link and removes every entry's file.
    ~PppDialUp() override;
    PppDialUp(const PppDialUp &) = delete;
    PppDialUp &operator=(const PppDialUp &) = delete;

    // The usual paths; VOLTARI_PPPD, VOLTARI_PPTP and VOLTARI_XL2TPD name others.
    static PppDialOptions optionsFromEnvironment();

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
    int readiness() override;

    static constexpr int kShutdownWaitMs = 3000;

private:
    struct Connection {
        std::shared_ptr<PppLink> link;
        std::thread thread;
    };

    std::shared_ptr<PppLink> find(quintptr handle);
    static void finish(Connection &connection, int waitMs);

    const PppDialOptions m_options;
    const PppFiles m_files;
    std::mutex m_mutex;
    std::map<QString, DialEntry> m_entries;
    std::map<quintptr, Connection> m_connections;
    quintptr m_nextHandle = 1;
};

// Whether this process may set up links and change routes (CAP_NET_ADMIN in effect).
bool MayAdministerNetwork();

} // namespace voltari
