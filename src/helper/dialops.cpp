/*
 * Serves the dialling ops for connected clients. handle finds or makes the caller's per-uid User,
 * whose PppDialUp works in a u<uid> subfolder of the base runtime folder, and routes the op to
 * entry, dial or link handling. Links are kept per connection in m_links under a daemon handle
 * drawn from m_nextHandle, so a handle given to one connection means nothing to another. Each
 * entry remembers the connection that last wrote it: peerGone hangs up that connection's links,
 * deletes the entries it wrote, and drops the User with its last connection. EndLeftoverDials is
 * separate and runs at start, ending processes whose arguments point into user folders and
 * removing those folders.
 */
#include "helper/dialops.h"

#include "platform/helper/dialcodec.h"
#include "platform/helper/dialrules.h"
#include "platform/helper/helperframe.h"
#include "platform/processtable.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

#include <utility>

namespace voltari::helper {
namespace {

const QString kName = QStringLiteral("name");
const QString kHandle = QStringLiteral("handle");
const QString kError = QStringLiteral("error");

// Wraps a dialler result code as {"error": code}; throughout this file 0 is taken as success.
OpReply errorReply(int error)
{
    return OpReply::done({{kError, error}});
}

// The entry name of a request: a string that passes the name rule.
std::optional<QString> readName(const QJsonObject &args, OpReply &refused)
{
    const auto name = ReadString(args.value(kName));
    if (!name) {
        refused = OpReply::malformed(QStringLiteral("name: a string is needed"));
        return std::nullopt;
    }
    // A missing or non-string name is malformed; a string that CheckEntryName refuses is invalid
    // and carries the refusal's reason back to the client.
    if (const DialRefusal refusal = CheckEntryName(*name)) {
        refused = OpReply::invalid(refusal.why);
        return std::nullopt;
    }
    return name;
}

} // namespace

// m_base is the template every user's dialler options are copied from; only runtimeFolder is
// changed per user.
DialOps::DialOps(PppDialOptions base) : m_base(std::move(base))
{
}

DialOps::~DialOps()
{
    // Clears links and users in the destructor body, so each dialler is torn down while every
    // member, m_relay included, is still alive.
    lastPeerGone();
}

QStringList DialOps::ops() const
{
    // The server routes a request here only when its name is in this list; handle sends any name
    // it does not match to linkOp, so a new op that is not a link op must get its own branch
    // before that final call.
    return {QStringLiteral("entry.write"),
            QStringLiteral("entry.read"),
            QStringLiteral("entry.exists"),
            QStringLiteral("entry.delete"),
            QStringLiteral("dial"),
            QStringLiteral("link.status"),
            QStringLiteral("link.addresses"),
            QStringLiteral("link.counters"),
            QStringLiteral("link.resetCounters"),
            QStringLiteral("link.hangUp"),
            QStringLiteral("dial.firstActive"),
            QStringLiteral("dial.readiness")};
}

DialOps::User &DialOps::userOf(const Peer &peer)
{
    // operator[] creates an empty User the first time a uid is seen and its dialler is built then,
    // e.g. uid 1000 gets <base runtimeFolder>/u1000.
    User &user = m_users[peer.uid];
    if (!user.dialup) {
        PppDialOptions options = m_base;
        // A folder per user: its passwords never share a folder with another user's.
        options.runtimeFolder = m_base.runtimeFolder + QStringLiteral("/u%1").arg(peer.uid);
        user.dialup = std::make_unique<PppDialUp>(options);
    }
    // Runs on every request, which is harmless because peers is a set; peerGone removes the id and
    // drops the User once the set is empty.
    user.peers.insert(peer.id);
    return user;
}

OpReply DialOps::handle(const Peer &peer, const QString &op, const QJsonObject &args)
{
    // userOf runs before the op is looked at, so even a refused request creates the user's dialler
    // and registers this connection.
    User &user = userOf(peer);
    if (op == QLatin1String("entry.write"))
        return writeEntry(peer, user, args);
    if (op == QLatin1String("entry.delete"))
        return deleteEntry(peer, user, args);
    // Both ops share the name check; read returns the entry without its password, or null when
    // there is none.
    if (op == QLatin1String("entry.read") || op == QLatin1String("entry.exists")) {
        OpReply refused;
        const auto name = readName(args, refused);
        if (!name)
            return refused;
        if (op == QLatin1String("entry.exists"))
            return OpReply::done({{QStringLiteral("exists"), user.dialup->entryExists(*name)}});
        const auto entry = user.dialup->readEntry(*name);
        return OpReply::done(
            {{QStringLiteral("entry"), entry ? QJsonValue(DialEntryToJson(*entry, WithPassword::No))
                                             : QJsonValue(QJsonValue::Null)}});
    }
    if (op == QLatin1String("dial"))
        return dial(peer, user, args);
    if (op == QLatin1String("dial.firstActive"))
        return firstActive(peer, user);
    if (op == QLatin1String("dial.readiness"))
        return errorReply(user.dialup->readiness());
    // Every name in ops() other than the link ops is matched above, so only the link.* names reach
    // linkOp.
    return linkOp(peer, user, op, args);
}

OpReply DialOps::writeEntry(const Peer &peer, User &user, const QJsonObject &args)
{
    const auto entry = DialEntryFromJson(args.value(QStringLiteral("entry")));
    if (!entry)
        return OpReply::malformed(QStringLiteral("entry: the fields of a dial entry are needed"));
    if (const DialRefusal refusal = CheckDialEntry(*entry))
        return OpReply::invalid(refusal.why);
    // The cap counts only names already tracked in entryWriters, so rewriting an existing name is
    // allowed even when the user is at the cap.
    if (!user.entryWriters.count(entry->name) && user.entryWriters.size() >= kMaxEntriesPerUser)
        return OpReply::invalid(QStringLiteral("too many dial entries"));
    const int error = user.dialup->writeEntry(*entry);
    // Only a successful write records the writer; a later write by another connection takes the
    // entry over, and it is then deleted when that connection leaves.
    if (error == 0)
        user.entryWriters[entry->name] = peer.id;
    return errorReply(error);
}

OpReply DialOps::deleteEntry(const Peer &, User &user, const QJsonObject &args)
{
    OpReply refused;
    const auto name = readName(args, refused);
    if (!name)
        return refused;
    // The writer record goes before the dialler is asked, so even a failed delete keeps peerGone
    // from deleting this name again.
    user.entryWriters.erase(*name);
    return errorReply(user.dialup->deleteEntry(*name));
}

OpReply DialOps::dial(const Peer &peer, User &user, const QJsonObject &args)
{
    OpReply refused;
    const auto name = readName(args, refused);
    if (!name)
        return refused;
    // operator[] makes the connection's link map on its first dial; a link counts against the cap
    // until it is hung up, even once its status is Disconnected.
    Links &links = m_links[peer.id];
    if (links.size() >= kMaxLinksPerConnection)
        return OpReply::invalid(QStringLiteral("too many links; hang some up first"));
    // One counter serves all connections and starts at 1, so 0 is free to mean no link in a failed
    // dial's reply; a handle is used up even when the dial then fails.
    const quint64 handle = m_nextHandle++;
    // Runs on the link's thread; the event goes to this connection only, from the main
    // thread. The link is muted before the relay goes.
    auto progress = [relay = &m_relay, send = peer.sendEvent, handle](quint16 state,
                                                                      const QString &text) {
        // Progress is tagged with the daemon handle, not the dialler's, so the client can match it
        // to the handle this reply gives it.
        relay->post(send, Event(QLatin1String(kDialProgressEvent),
                                DialProgressFields(handle, state, text)));
    };
    quintptr dialHandle = 0;
    // The dialler fills dialHandle; the link is recorded only when the dial reports 0.
    const int error = user.dialup->dial(*name, std::move(progress), dialHandle);
    if (error != 0)
        return OpReply::done({{kError, error}, {kHandle, 0}});
    links.emplace(handle, Link{dialHandle, *name});
    return OpReply::done({{kError, 0}, {kHandle, U64Value(handle)}});
}

OpReply DialOps::linkOp(const Peer &peer, User &user, const QString &op, const QJsonObject &args)
{
    // The handle is read before the op is known, so every link op, hangUp included, is malformed
    // without a whole-number handle.
    const auto handle = ReadU64(args.value(kHandle));
    if (!handle)
        return OpReply::malformed(QStringLiteral("handle: a whole number is needed"));
    Links &links = m_links[peer.id];
    const auto it = links.find(*handle);
    // Another connection's handle is as unknown here as one never given out.
    const bool known = it != links.end();
    // An unknown handle gets neutral answers, not refusals: status Disconnected, nullopt to the
    // address and counter converters, a reset that does nothing; only hangUp reports
    // InvalidHandle.
    const quintptr dialHandle = known ? it->second.dialHandle : 0;

    if (op == QLatin1String("link.status")) {
        LinkStatus status{dialstate::Disconnected, 0};
        if (known)
            status = user.dialup->status(dialHandle);
        return OpReply::done(LinkStatusToJson(status));
    }
    if (op == QLatin1String("link.addresses")) {
        return OpReply::done(
            {{QStringLiteral("addresses"),
              LinkAddressesToJson(known ? user.dialup->addresses(dialHandle) : std::nullopt)}});
    }
    if (op == QLatin1String("link.counters")) {
        return OpReply::done(
            {{QStringLiteral("counters"),
              LinkCountersToJson(known ? user.dialup->counters(dialHandle) : std::nullopt)}});
    }
    if (op == QLatin1String("link.resetCounters")) {
        if (known)
            user.dialup->resetCounters(dialHandle);
        return OpReply::done();
    }
    // link.hangUp
    const auto waitMs = ReadI64(args.value(QStringLiteral("waitMs")));
    if (!waitMs)
        return OpReply::malformed(QStringLiteral("waitMs: a whole number is needed"));
    if (!known)
        return errorReply(dialerror::InvalidHandle);
    // The link is forgotten before hangUp runs, so the handle is gone even when hanging up reports
    // an error.
    links.erase(it);
    return errorReply(user.dialup->hangUp(dialHandle, ClampHangUpWait(*waitMs)));
}

OpReply DialOps::firstActive(const Peer &peer, User &user)
{
    QJsonValue active = QJsonValue::Null;
    // std::map walks this connection's links in handle order, so the earliest dialled link whose
    // status is not Disconnected wins, and the reply carries the daemon handle.
    for (const auto &[handle, link] : m_links[peer.id]) {
        if (user.dialup->status(link.dialHandle).state != dialstate::Disconnected) {
            active = ActiveConnectionToJson(ActiveConnection{link.entryName, quintptr(handle)});
            break;
        }
    }
    return OpReply::done({{QStringLiteral("active"), active}});
}

void DialOps::peerGone(const Peer &peer)
{
    // Each of this connection's links is hung up with the fixed kPeerGoneWaitMs wait, then only
    // the entries whose last writer was this connection are deleted; entries another connection
    // rewrote stay.
    const auto userIt = m_users.find(peer.uid);
    const auto linksIt = m_links.find(peer.id);
    if (userIt != m_users.end()) {
        User &user = userIt->second;
        if (linksIt != m_links.end()) {
            for (const auto &[handle, link] : linksIt->second)
                user.dialup->hangUp(link.dialHandle, kPeerGoneWaitMs);
        }
        for (auto it = user.entryWriters.begin(); it != user.entryWriters.end();) {
            if (it->second == peer.id) {
                user.dialup->deleteEntry(it->first);
                it = user.entryWriters.erase(it);
            } else {
                ++it;
            }
        }
        user.peers.erase(peer.id);
        // The dialler goes with its user's last connection, and with it any file left.
        if (user.peers.empty())
            m_users.erase(userIt);
    }
    // The connection's link map is erased even when its User was not found.
    if (linksIt != m_links.end())
        m_links.erase(linksIt);
}

void DialOps::lastPeerGone()
{
    // Drops the handle maps without hanging up link by link; the next line leaves that to the
    // diallers.
    m_links.clear();
    // Each dialler hangs up what is left and removes its files.
    m_users.clear();
}

int EndLeftoverDials(const QString &runtimeFolder, ProcessTable &processes, qint64 ownId)
{
    const QDir runtime(runtimeFolder);
    // Only folder names of u followed by digits count; each becomes an absolute path with a
    // trailing slash, so the prefix for u1 does not match words under u10.
    const QRegularExpression userFolder(QStringLiteral("^u[0-9]+$"));
    QStringList prefixes;
    for (const QString &name : runtime.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (userFolder.match(name).hasMatch())
            prefixes << runtime.absoluteFilePath(name) + u'/';
    }
    int ended = 0;
    // With no user folder there is nothing to match, and the process table is not read.
    if (!prefixes.isEmpty()) {
        for (const ProcessEntry &process : processes.snapshot()) {
            // The daemon's own process is skipped, as is any process whose command line cannot be
            // read.
            if (process.id == ownId)
                continue;
            const std::optional<QString> line = processes.commandLine(process.id);
            if (!line)
                continue;
            const QStringList words = line->split(u' ', Qt::SkipEmptyParts);
            const bool ours = std::any_of(words.begin(), words.end(), [&](const QString &word) {
                return std::any_of(prefixes.begin(), prefixes.end(),
                                   [&](const QString &prefix) { return word.startsWith(prefix); });
            });
            // Only processes that terminate reports as ended are counted.
            if (ours && processes.terminate(process.id))
                ++ended;
        }
    }
    // Their entry files hold passwords.
    for (const QString &prefix : prefixes)
        QDir(prefix).removeRecursively();
    return ended;
}

} // namespace voltari::helper
