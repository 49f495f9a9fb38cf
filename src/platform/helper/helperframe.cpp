/*
 * Encodes and decodes the helper protocol's frames and converts JSON values to and from the
 * integer types both sides exchange. FrameReader buffers incoming bytes and hands out one object
 * per next() call. Once a frame is bad it clears its buffer and ignores everything after, since
 * the stream can no longer be split. The readers accept only whole numbers within range. 64-bit
 * values above 2^53 travel as decimal strings, because doubles lose precision past that.
 */
#include "platform/helper/helperframe.h"

#include <QJsonDocument>
#include <QtEndian>

#include <cmath>
#include <limits>

namespace voltari::helper {

namespace {

constexpr qsizetype kHeader = 4;

} // namespace

QByteArray EncodeFrame(const QJsonObject &message)
{
    const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
    QByteArray frame(kHeader, Qt::Uninitialized);
    // The length counts only the JSON body, not the 4-byte header: a 10-byte body gives the header
    // 00 00 00 0A.
    qToBigEndian(quint32(body.size()), frame.data());
    frame.append(body);
    return frame;
}

void FrameReader::append(const QByteArray &bytes)
{
    // After a failure bytes are dropped, so the buffer cannot grow again.
    if (!m_failed)
        m_buffer.append(bytes);
}

std::optional<QJsonObject> FrameReader::next()
{
    if (m_failed || m_buffer.size() < kHeader)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData());
    // A zero length, or one above kMaxFrame, fails the stream before its body is awaited, so a bad
    // header never makes the buffer grow towards it.
    if (length == 0 || length > quint32(kMaxFrame)) {
        m_failed = true;
        m_buffer.clear();
        return std::nullopt;
    }
    // The header stays in the buffer, so the next call reads it again once more bytes have come.
    if (m_buffer.size() - kHeader < qsizetype(length))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(m_buffer.mid(kHeader, qsizetype(length)), &error);
    m_buffer.remove(0, kHeader + qsizetype(length));
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        m_failed = true;
        m_buffer.clear();
        return std::nullopt;
    }
    return document.object();
}

QJsonObject OkReply(qint64 id, const QJsonObject &result)
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("ok"), true},
                       {QStringLiteral("result"), result}};
}

QJsonObject RefusedReply(qint64 id, const QString &code, const QString &message)
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("ok"), false},
                       {QStringLiteral("error"), code},
                       {QStringLiteral("message"), message}};
}

QJsonObject Event(const QString &name, QJsonObject fields)
{
    // Inserting replaces any field already named event.
    fields.insert(QStringLiteral("event"), name);
    return fields;
}

namespace {

// A JSON number that is a whole number within [low, high].
std::optional<double> wholeNumber(const QJsonValue &value, double low, double high)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Rejects NaN, infinities and fractions: 3.0 passes, 3.5 fails.
    if (!std::isfinite(number) || number != std::floor(number) || number < low || number > high)
        return std::nullopt;
    return number;
}

// Doubles hold every integer up to 2^53 exactly; above it, neighbouring integers can share one
// value.
constexpr double kExactLimit = 9007199254740992.0; // 2^53

} // namespace

std::optional<quint32> ReadU32(const QJsonValue &value)
{
    const auto number = wholeNumber(value, 0, double(std::numeric_limits<quint32>::max()));
    return number ? std::optional<quint32>(quint32(*number)) : std::nullopt;
}

std::optional<qint64> ReadI64(const QJsonValue &value)
{
    const auto number = wholeNumber(value, -kExactLimit, kExactLimit);
    return number ? std::optional<qint64>(qint64(*number)) : std::nullopt;
}

std::optional<quint64> ReadU64(const QJsonValue &value)
{
    if (value.isString()) {
        const QString text = value.toString();
        // At most 20 digits, the length of the largest u64; toULongLong still rejects an overflow
        // such as 99999999999999999999.
        if (text.isEmpty() || text.size() > 20)
            return std::nullopt;
        // Only ASCII digits are allowed: no sign, space or any other character.
        for (const QChar c : text) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
        }
        bool ok = false;
        const quint64 number = text.toULongLong(&ok);
        return ok ? std::optional<quint64>(number) : std::nullopt;
    }
    // A JSON number is still limited to 2^53, like ReadI64.
    const auto number = wholeNumber(value, 0, kExactLimit);
    return number ? std::optional<quint64>(quint64(*number)) : std::nullopt;
}

std::optional<bool> ReadBool(const QJsonValue &value)
{
    return value.isBool() ? std::optional<bool>(value.toBool()) : std::nullopt;
}

std::optional<QString> ReadString(const QJsonValue &value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

std::optional<std::vector<quint32>> ReadU32List(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    std::vector<quint32> list;
    list.reserve(std::size_t(array.size()));
    for (const QJsonValue &cell : array) {
        const auto number = ReadU32(cell);
        // One bad element rejects the whole list.
        if (!number)
            return std::nullopt;
        list.push_back(*number);
    }
    return list;
}

std::optional<std::vector<quint32>> ReadU32Row(const QJsonValue &value, qsizetype width)
{
    // The length is checked first: width 4 with 3 elements gives nothing.
    if (!value.isArray() || value.toArray().size() != width)
        return std::nullopt;
    return ReadU32List(value);
}

QJsonArray U32Row(std::span<const quint32> values)
{
    QJsonArray row;
    // Appended as qint64, so every u32 up to 4294967295 stays an exact whole number in the JSON.
    for (const quint32 value : values)
        row.append(qint64(value));
    return row;
}

QJsonValue U64Value(quint64 value)
{
    // Exactly 2^53 still goes as a number; 2^53+1 goes as the string "9007199254740993".
    if (value <= quint64(kExactLimit))
        return QJsonValue(qint64(value));
    return QJsonValue(QString::number(value));
}

} // namespace voltari::helper
