/*
 * Turns server lines into ServerMessage values and builds the client's lines. Parsing splits a
 * line on single spaces and dispatches on the number of fields and the first word. Any mismatch
 * returns a default ServerMessage, whose kind is Invalid.
 */
#include "platform/linux/lineprotocol.h"

#include <QList>

#include <arpa/inet.h>

#include <algorithm>
#include <optional>

namespace voltari::lineprotocol {

namespace {

// A decimal number of at most four digits, nothing else.
std::optional<int> number(const QByteArray &text)
{
    // The four-digit cap keeps the value at 9999 or below, so it cannot overflow. "0601" gives
    // 601, while "+5" and "-1" are refused.
    if (text.isEmpty() || text.size() > 4)
        return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool dottedAddress(const QByteArray &text)
{
    // inet_pton reads up to the first NUL; the field must be the address and nothing else.
    in_addr parsed{};
    // With AF_INET, inet_pton accepts only dotted-decimal IPv4.
    return !text.contains('\0') && ::inet_pton(AF_INET, text.constData(), &parsed) == 1;
}

bool payloadCharacter(char c)
{
    // Only characters of the Base64 alphabet are allowed.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/' || c == '=';
}

ServerMessage of(Kind kind, int number = 0)
{
    ServerMessage message;
    message.kind = kind;
    message.number = number;
    return message;
}

ServerMessage withNumber(Kind kind, const std::optional<int> &value, int low, int high)
{
    // Out-of-range numbers make the message Invalid; for example, "STATE 600" and "FAIL 600" are
    // both refused.
    if (!value || *value < low || *value > high)
        return {};
    return of(kind, *value);
}

} // namespace

ServerMessage ParseServerMessage(const QByteArray &line)
{
    if (line.size() > kMaxLine)
        return {};
    // Every space splits, so a doubled space adds an empty field. "STATE  5" has three fields and
    // is Invalid; an empty line has one empty field and is Invalid.
    const QList<QByteArray> fields = line.split(' ');
    const QByteArray &word = fields.first();
    if (fields.size() == 1) {
        if (word == "LOGIN")
            return of(Kind::Login);
        if (word == "UP")
            return of(Kind::Up);
        if (word == "BYE")
            return of(Kind::Bye);
        return {};
    }
    if (fields.size() == 2) {
        if (word == "STATE")
            return withNumber(Kind::State, number(fields[1]), 0, 599);
        if (word == "FAIL")
            return withNumber(Kind::Fail, number(fields[1]), 601, 1000);
        // all_of holds for an empty payload, hence the separate emptiness check.
        if (word == "DATA" && std::all_of(fields[1].begin(), fields[1].end(), payloadCharacter) &&
            !fields[1].isEmpty())
            return of(Kind::Data);
        return {};
    }
    if (fields.size() == 3) {
        if (word == "HELLO" && fields[1] == "voltari-line")
            return withNumber(Kind::Hello, number(fields[2]), 0, 9999);
        if (word == "ADDR" && dottedAddress(fields[1]) && dottedAddress(fields[2])) {
            ServerMessage message = of(Kind::Addresses);
            message.clientAddress = QString::fromLatin1(fields[1]);
            message.serverAddress = QString::fromLatin1(fields[2]);
            return message;
        }
    }
    return {};
}

QByteArray AuthMessage(const QString &user, const QString &password)
{
    // Base64 keeps spaces in names from splitting fields. For example, the user "a b" is sent as
    // "YSBi".
    return QByteArrayLiteral("AUTH ") + user.toUtf8().toBase64() + ' ' +
           password.toUtf8().toBase64();
}

QByteArray DataMessage(int size)
{
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    QByteArray message = QByteArrayLiteral("DATA ");
    // At least one character is sent, so a size of 0 or less still yields "DATA A", which the
    // non-empty payload rule accepts. sizeof alphabet - 1 leaves out the terminating NUL, so the
    // characters cycle over 64.
    for (int i = 0; i < std::max(size, 1); ++i)
        message.append(alphabet[i % (sizeof alphabet - 1)]);
    return message;
}

QByteArray ByeMessage()
{
    return QByteArrayLiteral("BYE");
}

} // namespace voltari::lineprotocol
