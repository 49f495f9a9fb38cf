// The dial tables every dialler shares (endings to error numbers, state texts) and the
// line-server dialler's reading of the server's messages.
#include "platform/dialending.h"
#include "platform/dialtexts.h"
#include "platform/dialupservice.h"
#include "platform/linux/lineprotocol.h"
#include "platform/linux/linesocket.h"

#include <QList>

#include <gtest/gtest.h>

#include <cerrno>

namespace voltari {
namespace {

TEST(DialTablesTest, EveryEndingHasItsErrorNumber)
{
    // A plain hang-up maps to 0, and every failure ending has its own nonzero number.
    const std::pair<DialEnding, int> table[] = {
        {DialEnding::HungUp, 0},
        {DialEnding::AuthenticationRefused, 691},
        {DialEnding::ConnectionRefused, 800},
        {DialEnding::Unreachable, 678},
        {DialEnding::NameNotResolved, 868},
        {DialEnding::ClosedByPeer, 619},
        {DialEnding::PeerSilent, 718},
        {DialEnding::ProtocolFailed, 720},
        {DialEnding::EncryptionRefused, 742},
        {DialEnding::LocalFailure, 633},
    };
    for (const auto &[ending, error] : table)
        EXPECT_EQ(DialErrorFor(ending), error) << static_cast<int>(ending);
}

TEST(DialTablesTest, SocketErrorsMapToEndings)
{
    // Several errno values collapse onto one ending: ECONNRESET and EPIPE both mean the peer
    // closed, and ETIMEDOUT and EACCES count as Unreachable along with the unreachable errors;
    // running out of descriptors (EMFILE) is a local failure.
    const std::pair<int, DialEnding> table[] = {
        {ECONNREFUSED, DialEnding::ConnectionRefused},
        {ECONNRESET, DialEnding::ClosedByPeer},
        {EPIPE, DialEnding::ClosedByPeer},
        {EHOSTUNREACH, DialEnding::Unreachable},
        {ENETUNREACH, DialEnding::Unreachable},
        {ETIMEDOUT, DialEnding::Unreachable},
        {EACCES, DialEnding::Unreachable},
        {EMFILE, DialEnding::LocalFailure},
    };
    for (const auto &[error, ending] : table)
        EXPECT_EQ(EndingForSocketError(error), ending) << error;
}

TEST(DialTablesTest, StateTexts)
{
    // The connection monitor recognises the connected state by exactly this text.
    EXPECT_EQ(DialStateText(dialstate::Connected), QStringLiteral("Connected/Online"));
    EXPECT_EQ(DialStateText(dialstate::Disconnected), QStringLiteral("Disconnected"));
    EXPECT_EQ(DialStateText(dialstate::Authenticate),
              QStringLiteral("Verifying the user name and password"));
    // An error number in the state reads as the error.
    EXPECT_EQ(DialStateText(691), DialErrorText(691));
    // 691 has its own text, 777 falls back to "Dial error N", and states without text fall back to
    // "Dial state N", whether small like 9 or large like 4097.
    EXPECT_EQ(DialErrorText(691), QStringLiteral("The user name or password is not valid"));
    EXPECT_EQ(DialErrorText(777), QStringLiteral("Dial error 777"));
    EXPECT_EQ(DialStateText(9), QStringLiteral("Dial state 9"));
    EXPECT_EQ(DialStateText(4097), QStringLiteral("Dial state 4097"));
    // Every number the dialler can end with has a text of its own.
    for (const DialEnding ending :
         {DialEnding::AuthenticationRefused, DialEnding::ConnectionRefused, DialEnding::Unreachable,
          DialEnding::NameNotResolved, DialEnding::ClosedByPeer, DialEnding::PeerSilent,
          DialEnding::ProtocolFailed, DialEnding::EncryptionRefused, DialEnding::LocalFailure}) {
        // HungUp is left out because its number is 0; every other ending's number must have a real
        // text, not the generic fallback.
        const int error = DialErrorFor(ending);
        EXPECT_FALSE(DialErrorText(error).startsWith(QStringLiteral("Dial error"))) << error;
    }
}

TEST(LineProtocolTest, ReadsTheServersMessages)
{
    using lineprotocol::Kind;
    // number is expected to be 0 for every kind that carries no number and for Invalid.
    struct Case {
        QByteArray line;
        Kind kind;
        int number;
    };
    // Numbers must be plain decimal digits within range: FAIL 930 is accepted, but FAIL 600, 1001
    // and 99999 and STATE 600 are not. Signs, trailing spaces, a missing argument and lowercase
    // keywords are all refused. DATA needs a non-empty base64 payload. ADDR needs exactly two
    // dotted IPv4 addresses, each octet at most 255, and no host names.
    const Case cases[] = {
        {"HELLO voltari-line 1", Kind::Hello, 1},
        {"HELLO voltari-line 2", Kind::Hello, 2},
        {"STATE 4", Kind::State, 4},
        {"STATE 0", Kind::State, 0},
        {"LOGIN", Kind::Login, 0},
        {"FAIL 691", Kind::Fail, 691},
        {"FAIL 930", Kind::Fail, 930},
        {"UP", Kind::Up, 0},
        {"BYE", Kind::Bye, 0},
        {"DATA QUJD+/==", Kind::Data, 0},
        // Malformed or out of range.
        {"", Kind::Invalid, 0},
        {"HELLO other 1", Kind::Invalid, 0},
        {"STATE 600", Kind::Invalid, 0},
        {"STATE -1", Kind::Invalid, 0},
        {"STATE +4", Kind::Invalid, 0},
        {"STATE 4 ", Kind::Invalid, 0},
        {"STATE", Kind::Invalid, 0},
        {"FAIL 600", Kind::Invalid, 0},
        {"FAIL 1001", Kind::Invalid, 0},
        {"FAIL 99999", Kind::Invalid, 0},
        {"login", Kind::Invalid, 0},
        {"UP ", Kind::Invalid, 0},
        {"DATA ", Kind::Invalid, 0},
        {"DATA a*b", Kind::Invalid, 0},
        {"ADDR 10.77.1.2", Kind::Invalid, 0},
        {"ADDR 10.77.1.2 10.77.0.256", Kind::Invalid, 0},
        {"ADDR 10.77.1.2 host.example", Kind::Invalid, 0},
        // Found by fuzzing: the address check stopped at a NUL byte.
        {QByteArray("ADDR 10.77.1.2 10.77.0.1\0\0", 26), Kind::Invalid, 0},
        {QByteArray("ADDR 10.77.1.2\0x 10.77.0.1", 26), Kind::Invalid, 0},
        {"DATA " + QByteArray(lineprotocol::kMaxLine, 'A'), Kind::Invalid, 0},
    };
    // The two NUL cases are built with an explicit length of 26 so the bytes after each NUL are
    // kept; the last case is kMaxLine plus 5 bytes, over the limit.
    for (const Case &c : cases) {
        const auto message = lineprotocol::ParseServerMessage(c.line);
        EXPECT_EQ(message.kind, c.kind) << c.line.toStdString();
        EXPECT_EQ(message.number, c.number) << c.line.toStdString();
    }
    // A valid ADDR line gives the client address first and the server address second, both as
    // text.
    const auto addresses = lineprotocol::ParseServerMessage("ADDR 10.77.1.2 10.77.0.1");
    EXPECT_EQ(addresses.kind, Kind::Addresses);
    EXPECT_EQ(addresses.clientAddress, QStringLiteral("10.77.1.2"));
    EXPECT_EQ(addresses.serverAddress, QStringLiteral("10.77.0.1"));
}

TEST(LineProtocolTest, CredentialsSurviveAnyCharacters)
{
    // A backslash and non-Latin characters, which would break an escaped or Latin-1 form if sent
    // raw.
    const QString user = QStringLiteral("iwybafqrx85\\张三");
    // Spaces, '=', '%', '&' and an accented letter, which would split or corrupt a space-separated
    // line if not encoded.
    const QString password = QStringLiteral("p w=%&\u00e9");
    const QByteArray message = lineprotocol::AuthMessage(user, password);
    // Each credential is sent as base64 of its UTF-8 bytes, which contains no spaces, so splitting
    // on spaces always yields AUTH plus two fields.
    const QList<QByteArray> fields = message.split(' ');
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[0], QByteArray("AUTH"));
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(fields[1])), user);
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(fields[2])), password);
    // Empty credentials encode to empty fields, leaving AUTH followed by two spaces.
    EXPECT_EQ(lineprotocol::AuthMessage({}, {}), QByteArray("AUTH  "));
}

} // namespace
} // namespace voltari
