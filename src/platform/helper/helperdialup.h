#pragma once

// DialUpService through voltari-helper: entries and links live in the daemon, which dials
// pppd for this user. Progress comes back as events on the client's reader thread. A
// daemon that goes away ends every link dialled through it as a drop (error 619).
// Progress sinks run on the connection's reader thread, which also reads the answers to
// requests: a sink must not call this service (nor any request of the connection).

#include "platform/dialupservice.h"

#include <QJsonObject>

#include <memory>
#include <mutex>
#include <set>

namespace voltari {

namespace helper {
class HelperClient;
class ProxyDialLinks;
} // namespace helper

class HelperDialUp : public DialUpService {
public:
    explicit HelperDialUp(std::shared_ptr<helper::HelperClient> client);
    // Hangs up the links it dialled and deletes the entries it wrote, as the in-process
    // dialler does when it goes.
    ~HelperDialUp() override;
    HelperDialUp(const HelperDialUp &) = delete;
    HelperDialUp &operator=(const HelperDialUp &) = delete;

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
    // CannotLoad when no daemon answers: the dial-up facility is missing for this client.
    int readiness() override;

    static constexpr int kShutdownWaitMs = 3000;
    // Time for a request's answer beyond what the daemon may wait itself.
    static constexpr int kAnswerMarginMs = 5000;

private:
    // The answer of a request on a live link; nothing for a link unknown, dropped or refused.
    std::optional<QJsonObject> askLink(quintptr handle, const QString &op);

    std::shared_ptr<helper::HelperClient> m_client;
    std::shared_ptr<helper::ProxyDialLinks> m_links;
    int m_sinkToken = 0;
    std::mutex m_writtenMutex;
    std::set<QString> m_written; // entries to delete when this goes
};

} // namespace voltari
