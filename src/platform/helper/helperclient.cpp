/*
 * Talks to the helper daemon in framed JSON over a Unix stream socket. open() connects, exchanges
 * a hello with id 1 synchronously, then hands the socket and any bytes already buffered to a
 * reader thread. call() reserves an id and a pending slot, writes its request, and waits on a
 * condition variable until the reader files the reply, the link drops or the timeout passes.
 * Messages with an "event" key go to every registered sink, and when the link ends the sinks get
 * one empty object. The shared State keeps the socket, the pending replies and the sinks behind
 * separate mutexes.
 */
#include "platform/helper/helperclient.h"

#include "platform/helper/helperframe.h"

#include <QFile>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace voltari::helper {

namespace {

constexpr int kHelloTimeoutMs = 5000;

// Loops over partial sends and retries on EINTR. MSG_NOSIGNAL turns a closed peer into a false
// return instead of SIGPIPE.
bool sendAll(int fd, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, std::size_t(bytes.size() - sent),
                                 MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

int connectTo(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for a terminating zero in sun_path, and the zeroed address supplies
    // that zero after the copy. An empty path is refused.
    if (name.isEmpty() || std::size_t(name.size()) >= sizeof(address.sun_path))
        return -1;
    std::copy(name.begin(), name.end(), address.sun_path);
    // SOCK_CLOEXEC keeps the socket out of child processes.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads one message with a deadline, before the reader thread runs.
std::optional<QJsonObject> readOne(int fd, FrameReader &reader, int timeoutMs)
{
    // One deadline covers the whole read. Each pass polls only for the time left, so EINTR retries
    // and partial frames never stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // A message already buffered is returned before any wait.
        if (auto message = reader.next())
            return message;
        if (reader.failed())
            return std::nullopt;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd one{fd, POLLIN, 0};
        const int ready = ::poll(&one, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        // A timeout or a poll error gives nothing, as does a closed peer below.
        if (ready <= 0)
            return std::nullopt;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        reader.append(QByteArray(buffer, qsizetype(n)));
    }
}

} // namespace

struct HelperClient::State {
    explicit State(QString path) : socketPath(std::move(path)) {}

    struct Pending {
        bool done = false;
        QJsonObject reply;
    };

    const QString socketPath;

    std::mutex openMutex; // one open() at a time
    // Serializes whole frames, so the requests of concurrent calls never interleave on the socket.
    std::mutex writeMutex;

    std::mutex mutex; // everything below
    std::condition_variable answered;
    int fd = -1;
    bool connected = false;
    // Rises on each successful open(), so one connection can be told from the next.
    quint64 generation = 0;
    qint64 nextId = 2; // 1 is the hello
    // Holds one slot per call in flight, from the reservation of its id until the call has read
    // its reply or given up.
    std::map<qint64, Pending> pending;
    std::thread reader;

    // The mutex is recursive, so a sink may add or remove sinks on the thread that runs it.
    std::recursive_mutex sinkMutex; // held while sinks run
    std::map<int, EventSink> sinks;
    int nextSink = 1;

    void dispatchEvent(const QJsonObject &event)
    {
        std::lock_guard lock(sinkMutex);
        // A sink may remove itself (or another) while it runs.
        std::vector<int> tokens;
        // The tokens are copied first and each one is looked up again, so a sink erased by an
        // earlier sink is skipped.
        for (const auto &entry : sinks)
            tokens.push_back(entry.first);
        for (const int token : tokens) {
            const auto sink = sinks.find(token);
            if (sink != sinks.end())
                sink->second(event);
        }
    }

    void readLoop(int socket, FrameReader frames)
    {
        char buffer[16384];
        for (;;) {
            while (auto message = frames.next()) {
                if (message->contains(QStringLiteral("event"))) {
                    dispatchEvent(*message);
                    continue;
                }
                // A reply without a numeric id, or one whose call already gave up and erased its
                // slot, is dropped.
                const auto id = ReadI64(message->value(QStringLiteral("id")));
                std::lock_guard lock(mutex);
                if (id) {
                    const auto slot = pending.find(*id);
                    if (slot != pending.end()) {
                        slot->second.done = true;
                        slot->second.reply = *message;
                        answered.notify_all();
                    }
                }
            }
            // A malformed frame ends the connection, as does a closed or failed socket below.
            if (frames.failed())
                break;
            const ssize_t n = ::recv(socket, buffer, sizeof(buffer), 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            frames.append(QByteArray(buffer, qsizetype(n)));
        }
        {
            // Marking the link down wakes every waiting call, and each then gives up without a
            // reply.
            std::lock_guard lock(mutex);
            connected = false;
            answered.notify_all();
        }
        // An empty object tells the sinks that the connection ended.
        dispatchEvent(QJsonObject{});
    }

    // Joins an ended reader and closes its socket; call with openMutex held.
    void retireOld()
    {
        // join() waits for readLoop to return; the destructor shuts the socket down first so that
        // it does.
        if (reader.joinable())
            reader.join();
        std::lock_guard lock(mutex);
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

HelperClient::HelperClient(QString socketPath)
    : m_state(std::make_shared<State>(std::move(socketPath)))
{
}

HelperClient::~HelperClient()
{
    {
        std::lock_guard lock(m_state->mutex);
        // shutdown makes the reader's blocked recv return, so the join in retireOld() can finish.
        // The descriptor stays open until then.
        if (m_state->fd >= 0)
            ::shutdown(m_state->fd, SHUT_RDWR);
    }
    std::lock_guard open(m_state->openMutex);
    m_state->retireOld();
}

QString HelperClient::socketPath() const
{
    return m_state->socketPath;
}

quint64 HelperClient::generation() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->generation;
}

bool HelperClient::connected() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->connected;
}

bool HelperClient::open()
{
    State &state = *m_state;
    std::lock_guard open(state.openMutex);
    {
        std::lock_guard lock(state.mutex);
        // A link that is already up is kept as it is.
        if (state.connected)
            return true;
    }
    // Clears a connection whose reader has ended before connecting again.
    state.retireOld();

    const int fd = connectTo(state.socketPath);
    if (fd < 0)
        return false;
    const QJsonObject hello{{QStringLiteral("id"), 1},
                            {QStringLiteral("op"), QStringLiteral("hello")},
                            {QStringLiteral("version"), kProtocolVersion}};
    FrameReader frames;
    std::optional<QJsonObject> reply;
    // The hello runs before the reader thread exists, so its reply is read here with its own
    // timeout.
    if (sendAll(fd, EncodeFrame(hello)))
        reply = readOne(fd, frames, kHelloTimeoutMs);
    // The daemon must answer ok and echo this protocol version. Anything else closes the socket
    // and makes open() fail.
    const bool accepted = reply && reply->value(QStringLiteral("ok")).toBool() &&
                          reply->value(QStringLiteral("result"))
                                  .toObject()
                                  .value(QStringLiteral("version"))
                                  .toInt() == kProtocolVersion;
    if (!accepted) {
        ::close(fd);
        return false;
    }
    std::lock_guard lock(state.mutex);
    state.fd = fd;
    state.connected = true;
    ++state.generation;
    // The reader takes over the FrameReader together with any bytes that arrived after the hello
    // reply, so none of them are lost.
    state.reader = std::thread([&state, fd, frames = std::move(frames)]() mutable {
        state.readLoop(fd, std::move(frames));
    });
    return true;
}

CallResult HelperClient::call(const QString &op, const QJsonObject &args, int timeoutMs)
{
    State &state = *m_state;
    // A call made after the link dropped tries open() first.
    if (!connected() && !open())
        return CallResult::noReply(QStringLiteral("the helper does not answer"));

    QJsonObject request = args;
    request.insert(QStringLiteral("op"), op);
    qint64 id = 0;
    int fd = -1;
    {
        std::lock_guard lock(state.mutex);
        if (!state.connected)
            return CallResult::noReply(QStringLiteral("the helper went away"));
        id = state.nextId++;
        fd = state.fd;
        // The slot exists before the request is written, so even a quick reply finds it.
        state.pending[id];
    }
    request.insert(QStringLiteral("id"), id);
    bool sent = false;
    {
        // The write happens outside the state mutex, so the reader can keep filing replies in the
        // meantime.
        std::lock_guard write(state.writeMutex);
        sent = sendAll(fd, EncodeFrame(request));
    }

    std::unique_lock lock(state.mutex);
    if (sent) {
        // Wakes when this slot is filled or the link is marked down, and otherwise after
        // timeoutMs.
        state.answered.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            return state.pending[id].done || !state.connected;
        });
    }
    // The slot is copied and erased in every case, so a reply that arrives later is dropped by the
    // reader.
    const State::Pending slot = state.pending[id];
    state.pending.erase(id);
    lock.unlock();

    if (!slot.done) {
        // A sent request left unanswered, whether by timeout or a dropped link, reads as no
        // answer. A failed send reads as the helper going away.
        return CallResult::noReply(sent ? QStringLiteral("no answer from the helper")
                                        : QStringLiteral("the helper went away"));
    }
    const QJsonObject &reply = slot.reply;
    // An ok reply gives its result object. Otherwise the call gives the error code and message
    // strings, which read empty when missing.
    if (reply.value(QStringLiteral("ok")).toBool())
        return {reply.value(QStringLiteral("result")).toObject(), {}, {}};
    return {std::nullopt, reply.value(QStringLiteral("error")).toString(),
            reply.value(QStringLiteral("message")).toString()};
}

int HelperClient::addEventSink(EventSink sink)
{
    std::lock_guard lock(m_state->sinkMutex);
    // Tokens start at 1 and only grow, so a removed token is not handed out again.
    const int token = m_state->nextSink++;
    m_state->sinks.emplace(token, std::move(sink));
    return token;
}

void HelperClient::removeEventSink(int token)
{
    std::lock_guard lock(m_state->sinkMutex);
    // An unknown token leaves the sinks unchanged.
    m_state->sinks.erase(token);
}

QString HelperClient::socketFromEnvironment()
{
    const QString named = qEnvironmentVariable("VOLTARI_HELPER_SOCKET");
    // An unset or empty variable falls back to the default socket.
    return named.isEmpty() ? QString::fromLatin1(kDefaultSocket) : named;
}

} // namespace voltari::helper
