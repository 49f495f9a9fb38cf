#pragma once

// The client's connection to voltari-helper: blocking requests from any thread, replies
// and events read by a thread of its own. A connection that ends is reopened by the next
// request; generation() tells callers that handles of the old one are void.

#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace voltari::helper {

struct CallResult {
    // The reply's "result" when "ok" was true.
    std::optional<QJsonObject> result;
    // Otherwise: a refusal code, or "gone" when no reply came (no daemon, connection lost,
    // time-out).
    QString error;
    QString message;

    bool ok() const { return result.has_value(); }
    // No reply came: the request may not have reached the daemon, or may have been done.
    bool unanswered() const { return !ok() && error == u"gone"; }
    static CallResult noReply(QString why) { return {std::nullopt, QStringLiteral("gone"), std::move(why)}; }
};

class HelperClient {
public:
    // Called on the reader thread for every event, and with an empty object when the
    // connection ends.
    using EventSink = std::function<void(const QJsonObject &event)>;

    explicit HelperClient(QString socketPath);
    ~HelperClient();
    HelperClient(const HelperClient &) = delete;
    HelperClient &operator=(const HelperClient &) = delete;

    // Connects and says hello; false when no daemon answers or it refuses us.
    bool open();
    QString socketPath() const;
    // Counts connections made; bumped by every successful open().
    quint64 generation() const;
    bool connected() const;

    // Sends one request (reopening first when needed) and waits for its reply.
    CallResult call(const QString &op, const QJsonObject &args = {}, int timeoutMs = 30000);

    // Several sinks may listen; each gets every event. Sinks run on the reader thread and
    // must not call call(). Returns a token for removeEventSink.
    int addEventSink(EventSink sink);
    // Once it returns, the sink is not running and will not run again.
    void removeEventSink(int token);

    // The socket of the daemon to use: VOLTARI_HELPER_SOCKET, else the packaged path.
    static QString socketFromEnvironment();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace voltari::helper
