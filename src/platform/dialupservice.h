#pragma once

// The system's dial-up facility: temporary VPN entries, an asynchronous dial that reports
// its progress from a thread of its own, and queries on the link once it is up.
// Results are 0 or a dial error number (600 and above), the numbers the client shows.

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace voltari {

// Progress states a dial reports, and the two link states of a status query.
namespace dialstate {
inline constexpr quint16 OpenPort = 0;
inline constexpr quint16 PortOpened = 1;
inline constexpr quint16 ConnectDevice = 2;
inline constexpr quint16 DeviceConnected = 3;
inline constexpr quint16 AllDevicesConnected = 4;
inline constexpr quint16 Authenticate = 5;
inline constexpr quint16 Authenticated = 14;
inline constexpr quint16 Connected = 8192;
inline constexpr quint16 Disconnected = 8193;
// Set before every status query; stays when no status could be read.
inline constexpr quint16 NoStatus = 601;
} // namespace dialstate

// Dial error numbers the client names (the service's help texts use the same numbers).
namespace dialerror {
inline constexpr int AccessDenied = 5;            // no right to set up links or routes
inline constexpr int InvalidHandle = 6;           // no such connection
inline constexpr int CannotFindEntry = 623;       // no entry of that name
inline constexpr int PortNotAvailable = 633;      // the device is in use or not set up
inline constexpr int Disconnected = 619;          // the remote end closed the connection
inline constexpr int AuthenticationFailed = 691;  // user name or password refused
inline constexpr int PppNoProtocol = 720;         // no network protocol negotiated
inline constexpr int PppTimeout = 718;            // the peer stopped answering during PPP
inline constexpr int EncryptionRefused = 742;     // the peer refused the required encryption
inline constexpr int NoAnswer = 678;              // the server did not answer
inline constexpr int AlreadyDialling = 756;       // the entry is being dialled already
inline constexpr int TunnelFailed = 800;          // the VPN tunnel could not be made
inline constexpr int NameNotResolved = 868;       // the server's name could not be resolved
inline constexpr int AuthServerSilent = 930;      // the authentication server did not answer
inline constexpr int CannotLoad = 1157;           // the dial-up facility is missing
} // namespace dialerror

enum class DialProtocol { Pptp, L2tp };

// A temporary entry: where to dial, with which device and security options, and the
// credentials. The password stays in memory or in a file only its owner can read.
struct DialEntry {
    QString name;
    QString phoneNumber; // the server address
    DialProtocol protocol = DialProtocol::Pptp;
    QString deviceName;
    bool requireDataEncryption = true;
    bool strongEncryption = false; // 128-bit required; otherwise encryption is optional
    bool requireEncryptedPassword = true;
    bool allowPap = false;
    bool allowChap = false;
    bool allowMsChap = false;
    bool allowMsChap2 = true;
    bool headerCompression = true;
    bool softwareCompression = true;
    bool remoteDefaultGateway = true;
    QString userName;
    QString password;
};

// A link's state as a status query reads it.
struct LinkStatus {
    quint16 state = dialstate::NoStatus;
    int error = 0; // the error that ended the link, 0 when none
};

struct LinkAddresses {
    QString clientAddress; // dotted IPv4
    QString serverAddress;
};

struct LinkCounters {
    quint64 bytesSent = 0;
    quint64 bytesReceived = 0;
};

struct ActiveConnection {
    QString entryName;
    quintptr handle = 0;
};

class DialUpService {
public:
    // Called on the service's own thread: a progress state, or an error number (above 600)
    // when the attempt failed, with its text.
    using ProgressSink = std::function<void(quint16 state, const QString &text)>;

    virtual ~DialUpService() = default;

    // Creates or overwrites the entry, credentials included.
    virtual int writeEntry(const DialEntry &entry) = 0;
    // The entry without its password; nothing when there is no such entry.
    virtual std::optional<DialEntry> readEntry(const QString &name) = 0;
    virtual bool entryExists(const QString &name) = 0;
    virtual int deleteEntry(const QString &name) = 0;

    // Starts dialling the entry and returns at once: 0 with the new handle, or an error.
    // progress may be called until hangUp() of the handle has returned.
    virtual int dial(const QString &entryName, ProgressSink progress, quintptr &handle) = 0;
    // A handle that is unknown or whose link has ended reads Disconnected.
    virtual LinkStatus status(quintptr handle) = 0;
    virtual std::optional<LinkAddresses> addresses(quintptr handle) = 0;
    // Bytes since the link came up or since the last reset.
    virtual std::optional<LinkCounters> counters(quintptr handle) = 0;
    virtual void resetCounters(quintptr handle) = 0;
    // Hangs up and waits up to waitMs for the link to be gone. 0, or an error.
    virtual int hangUp(quintptr handle, int waitMs) = 0;
    // The first connection that is dialling or up, if any.
    virtual std::optional<ActiveConnection> firstActive() = 0;
    // 0 when a dial can work here, else the error every dial would meet: the facility is
    // missing, or this process may not set up links.
    virtual int readiness() { return 0; }
};

} // namespace voltari
