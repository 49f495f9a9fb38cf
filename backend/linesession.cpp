/*
 * Plays the server's half of one line-protocol connection on its worker thread. run applies the
 * Close and Silent faults, sends the set-up messages through step, reads one AUTH line through
 * login, sends the link addresses and UP, then trickle sends DATA until a hang-up, a bad message,
 * a fault drop or a stop. The LinePeer member closes the socket when the session is destroyed.
 */
#include "backend/linesession.h"

#include "backend/log.h"

#include <QList>

#include <algorithm>
#include <optional>

namespace voltari::backend {

namespace {

using Clock = std::chrono::steady_clock;

const QByteArray kBye = QByteArrayLiteral("BYE");
const QByteArray kServerLinkAddress = QByteArrayLiteral("10.77.0.1");
const char kPayloadAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool payloadCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/' || c == '=';
}

bool isData(const QByteArray &line)
{
    const QByteArray prefix = QByteArrayLiteral("DATA ");
    if (!line.startsWith(prefix) || line.size() == prefix.size())
        return false;
    // Checks the characters after the prefix without decoding them; an empty payload is refused.
    return std::all_of(line.begin() + prefix.size(), line.end(), payloadCharacter);
}

QByteArray dataMessage()
{
    QByteArray message = QByteArrayLiteral("DATA ");
    for (int i = 0; i < LineSession::kTrickleBytes; ++i)
        message.append(kPayloadAlphabet[i % (sizeof kPayloadAlphabet - 1)]);
    return message;
}

std::optional<QByteArray> fromBase64(const QByteArray &field)
{
    // AbortOnBase64DecodingErrors makes any bad character give no value, so a malformed field
    // becomes Garbage instead of a partial name.
    auto decoded = QByteArray::fromBase64Encoding(
        field, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

bool validUtf8(const QByteArray &bytes)
{
    // A round trip through QString replaces invalid sequences, so the bytes come back unchanged
    // only when they were valid UTF-8.
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

} // namespace

LineSession::LineSession(const LineSessionSetup &setup, const Backend &backend, LineLedger &ledger)
    : m_setup(setup), m_backend(backend), m_ledger(ledger), m_peer(setup.fd, setup.stopFd)
{
}

void LineSession::log(const QString &what) const
{
    LogLine(QStringLiteral("line %1: %2").arg(m_setup.server, what));
}

bool LineSession::ended(LinePeer::Event event)
{
    switch (event) {
    // A Line reaching here is one the caller rejected, so it is logged as a bad message.
    case LinePeer::Event::Line:
    case LinePeer::Event::Garbage:
        log(QStringLiteral("closed: bad message"));
        break;
    case LinePeer::Event::Deadline:
        log(QStringLiteral("closed: no login in time"));
        break;
    case LinePeer::Event::Closed:
        log(QStringLiteral("closed by the client"));
        break;
    case LinePeer::Event::Stopping:
        m_peer.send(kBye);
        log(QStringLiteral("hung up: the back end stops"));
        break;
    }
    return false;
}

bool LineSession::hungUp(const QByteArray &line)
{
    if (line != kBye)
        return false;
    log(QStringLiteral("the client hung up"));
    return true;
}

bool LineSession::step(const QByteArray &message)
{
    const auto until = Clock::now() + std::chrono::milliseconds(m_setup.fault.delayMs);
    QByteArray line;
    // Only the deadline passing lets the message out: any line other than BYE during set-up ends
    // the session as a bad message, and with delayMs 0 the wait is a single poll without timeout.
    const LinePeer::Event event = m_peer.next(until, &line);
    if (event == LinePeer::Event::Line && hungUp(line))
        return false;
    if (event != LinePeer::Event::Deadline)
        return ended(event);
    if (!m_peer.send(message)) {
        log(QStringLiteral("closed: the client does not read"));
        return false;
    }
    return true;
}

bool LineSession::login()
{
    QByteArray line;
    const LinePeer::Event event = m_peer.next(Clock::now() + kLoginWait, &line);
    if (event != LinePeer::Event::Line)
        return ended(event);
    if (hungUp(line))
        return false;
    const QList<QByteArray> fields = line.split(' ');
    // Decoded only when the line splits into exactly three fields; a double space adds an empty
    // field and the line is Garbage.
    const auto user = fields.size() == 3 ? fromBase64(fields[1]) : std::nullopt;
    const auto password = fields.size() == 3 ? fromBase64(fields[2]) : std::nullopt;
    if (fields.value(0) != "AUTH" || !user || !password)
        return ended(LinePeer::Event::Garbage);

    const QString userName = QString::fromUtf8(*user);
    // Refuse short-circuits before the backend is asked, yet the attempt is still recorded and
    // logged as refused.
    const bool accepted =
        m_setup.fault.mode != LineFaultMode::Refuse && validUtf8(*user) && validUtf8(*password) &&
        m_backend.lineLogin(m_setup.server, userName, QString::fromUtf8(*password));
    m_ledger.login(m_setup.server, userName, accepted);
    // The name only: a password never reaches the log.
    log(QStringLiteral("login user=%1 %2")
            .arg(Printable(userName, 200),
                 accepted ? QStringLiteral("accepted") : QStringLiteral("refused 691")));
    if (!accepted) {
        m_peer.send(QByteArrayLiteral("FAIL 691"));
        return false;
    }
    return true;
}

void LineSession::trickle()
{
    const QByteArray data = dataMessage();
    const auto up = Clock::now();
    const auto dropAt = m_setup.fault.mode == LineFaultMode::Drop
                            ? up + std::chrono::milliseconds(m_setup.fault.afterMs)
                            : Clock::time_point::max();
    // nextData advances by the interval from UP rather than from now, so a late send does not
    // shift the later ones.
    auto nextData = up + kTrickleInterval;
    for (;;) {
        QByteArray line;
        // The earlier wake wins: with afterMs 600, data goes out at 250 and 500 ms and the wake at
        // 600 ms drops the link.
        const LinePeer::Event event = m_peer.next(std::min(nextData, dropAt), &line);
        if (event == LinePeer::Event::Line) {
            if (hungUp(line))
                return;
            if (!isData(line)) {
                ended(LinePeer::Event::Garbage);
                return;
            }
            // DATA lines from the client are read and ignored.
            continue;
        }
        if (event != LinePeer::Event::Deadline) {
            ended(event);
            return;
        }
        // A drop ends the session without BYE, unlike a stop.
        if (Clock::now() >= dropAt) {
            log(QStringLiteral("dropped the link (fault)"));
            return;
        }
        if (!m_peer.send(data)) {
            log(QStringLiteral("closed: the client does not read"));
            return;
        }
        nextData += kTrickleInterval;
    }
}

void LineSession::run()
{
    log(QStringLiteral("connection from %1").arg(m_setup.peer));
    switch (m_setup.fault.mode) {
    case LineFaultMode::Close:
        log(QStringLiteral("closed at once (fault)"));
        return;
    case LineFaultMode::Silent:
        ended(m_peer.discard());
        return;
    default:
        break;
    }
    for (const QByteArray &message :
         {QByteArrayLiteral("HELLO voltari-line 1"), QByteArrayLiteral("STATE 4"),
          QByteArrayLiteral("STATE 5"), QByteArrayLiteral("LOGIN")}) {
        if (!step(message))
            return;
    }
    if (!login())
        return;
    const QByteArray addresses =
        QByteArrayLiteral("ADDR ") + m_setup.clientAddress.toLatin1() + ' ' + kServerLinkAddress;
    for (const QByteArray &message :
         {QByteArrayLiteral("STATE 14"), addresses, QByteArrayLiteral("UP")}) {
        if (!step(message))
            return;
    }
    trickle();
}

} // namespace voltari::backend
