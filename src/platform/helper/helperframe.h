#pragma once

// Frames of the helper protocol (docs/helper-protocol.md): a 4-byte big-endian length, then
// one JSON object. Shared by the client's proxies and the daemon.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace voltari::helper {

inline constexpr int kProtocolVersion = 1;
inline constexpr qsizetype kMaxFrame = 8 * 1024 * 1024;
// The socket a packaged daemon listens on; VOLTARI_HELPER_SOCKET names another.
inline constexpr char kDefaultSocket[] = "/run/voltari/helper.sock";

// Refusal codes of a reply with "ok": false.
namespace refusal {
inline constexpr char Denied[] = "denied";
inline constexpr char Version[] = "version";
inline constexpr char Hello[] = "hello";
inline constexpr char Malformed[] = "malformed";
inline constexpr char Invalid[] = "invalid";
inline constexpr char UnknownOp[] = "unknown-op";
} // namespace refusal

QByteArray EncodeFrame(const QJsonObject &message);

// Cuts frames out of a byte stream as it arrives.
class FrameReader {
public:
    void append(const QByteArray &bytes);
    // The next whole message; nothing when more bytes are needed or the stream failed.
    std::optional<QJsonObject> next();
    // A frame was too long, empty, not JSON or not an object: the stream is unusable.
    bool failed() const { return m_failed; }

private:
    QByteArray m_buffer;
    bool m_failed = false;
};

// Replies and events.
QJsonObject OkReply(qint64 id, const QJsonObject &result = {});
QJsonObject RefusedReply(qint64 id, const QString &code, const QString &message);
QJsonObject Event(const QString &name, QJsonObject fields);

// Argument readers for both sides: nothing when the field is missing or of the wrong type.
// Numbers must be whole and within the type's range.
std::optional<quint32> ReadU32(const QJsonValue &value);
std::optional<qint64> ReadI64(const QJsonValue &value);
std::optional<quint64> ReadU64(const QJsonValue &value);
std::optional<bool> ReadBool(const QJsonValue &value);
std::optional<QString> ReadString(const QJsonValue &value);
// An array of whole u32 numbers, of any length.
std::optional<std::vector<quint32>> ReadU32List(const QJsonValue &value);
// An array of exactly `width` whole u32 numbers.
std::optional<std::vector<quint32>> ReadU32Row(const QJsonValue &value, qsizetype width);
QJsonArray U32Row(std::span<const quint32> values);

// Whole numbers up to 2^53 travel as JSON numbers; larger ones (byte counters) as decimal
// strings, which ReadU64 also accepts.
QJsonValue U64Value(quint64 value);

} // namespace voltari::helper
