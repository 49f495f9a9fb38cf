#include "platform/linux/hostresolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace voltari {
namespace {

// A name server that drops every query keeps a lookup busy for the resolver's whole
// time-out; this many may hang at once before further names simply fail.
constexpr std::size_t kMaxUnfinishedLookups = 32;

struct Lookup {
    std::mutex mutex;
    std::condition_variable_any done;
    bool finished = false;
    bool found = false;
    in_addr address{};
};

struct Lookups {
    std::mutex mutex;
    std::map<QByteArray, std::shared_ptr<Lookup>> running;
};

// Never destroyed: lookup threads may still finish while the process exits.
Lookups &lookups()
{
    static auto *all = new Lookups;
    return *all;
}

void runLookup(const QByteArray &name, const std::shared_ptr<Lookup> &lookup)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_RAW;
    addrinfo *found = nullptr;
    const bool ok = ::getaddrinfo(name.constData(), nullptr, &hints, &found) == 0 && found;
    {
        const std::lock_guard lock(lookup->mutex);
        lookup->finished = true;
        lookup->found = ok;
        if (ok)
            lookup->address = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr;
    }
    lookup->done.notify_all();
    if (found)
        ::freeaddrinfo(found);
    Lookups &all = lookups();
    const std::lock_guard lock(all.mutex);
    const auto it = all.running.find(name);
    if (it != all.running.end() && it->second == lookup)
        all.running.erase(it);
}

// The lookup of the name in progress, or a new one; nothing when too many hang already.
std::shared_ptr<Lookup> lookupFor(const QByteArray &name)
{
    Lookups &all = lookups();
    const std::lock_guard lock(all.mutex);
    if (const auto it = all.running.find(name); it != all.running.end())
        return it->second;
    if (all.running.size() >= kMaxUnfinishedLookups)
        return nullptr;
    auto lookup = std::make_shared<Lookup>();
    try {
        std::thread([name, lookup] { runLookup(name, lookup); }).detach();
    } catch (const std::system_error &) {
        return nullptr;
    }
    all.running.emplace(name, lookup);
    return lookup;
}

} // namespace

ResolvedHost resolveIpv4(const QByteArray &name, std::chrono::steady_clock::time_point deadline,
                         std::stop_token stop)
{
    ResolvedHost result;
    if (name.isEmpty())
        return result;
    if (::inet_pton(AF_INET, name.constData(), &result.address) == 1) {
        result.status = Resolution::Resolved;
        return result;
    }
    const std::shared_ptr<Lookup> lookup = lookupFor(name);
    if (!lookup)
        return result;
    std::unique_lock lock(lookup->mutex);
    if (!lookup->done.wait_until(lock, stop, deadline, [&] { return lookup->finished; })) {
        result.status = stop.stop_requested() ? Resolution::Cancelled : Resolution::TimedOut;
        return result;
    }
    if (lookup->found) {
        result.status = Resolution::Resolved;
        result.address = lookup->address;
    }
    return result;
}

} // namespace voltari
