#pragma once

// The main window's three dial-up components over the platform's dial-up service:
// RasCon (dial and link queries), RasEdt (the temporary entry), RasPer (counters).
// All run on the GUI thread; only the dial's progress arrives from the service's thread,
// into ConnectState and the status text.

#include "platform/dialupservice.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

namespace voltari {

// How the monitor reads ConnectState.
enum class DialStateKind { Connected, Disconnected, NoStatus, Error, Progress };
DialStateKind ClassifyDialState(quint16 state);

class RasEntry {
public:
    explicit RasEntry(std::shared_ptr<DialUpService> service);

    // Resets the properties to the PPP defaults; the entry name and credentials stay.
    void PPPDefault();
    // The entry's properties; name, phone number, device and options.
    DialEntry props;
    QString EntryName;
    int PBLocation = 1;
    QString UserName;
    QString Password;
    // Filled by GetEntryProperties.
    QString PhoneCanonical;

    // Create or overwrite the entry without credentials; 0 or an error number.
    int PutAllEntryProps(const QString &entryName);
    // Store UserName and Password with the entry.
    int PutDialProps(const QString &entryName);
    // Reads entry EntryName; PhoneCanonical is then its phone number.
    int GetEntryProperties();

private:
    std::shared_ptr<DialUpService> m_service;
};

class RasConnection {
public:
    explicit RasConnection(std::shared_ptr<DialUpService> service);
    RasConnection(const RasConnection &) = delete;
    RasConnection &operator=(const RasConnection &) = delete;

    QString EntryName;
    int PBLocation = 1;
    int ConnectError = 0;
    QString CurConnName;
    quintptr CurRasConn = 0;
    QString ClientIP;
    QString ServerIP;

    // Written by the dial's progress (another thread) and by CurrentStatusEx.
    quint16 ConnectState() const;
    QString StatusStr() const;

    // 0 when the entry EntryName exists and holds credentials to dial with.
    int GetDialParams();
    // Starts the dial of EntryName; 0 with the handle, or an error number (StatusStr
    // then holds its text).
    int ConnectEx(quintptr &handle);
    // Reads the link's state into ConnectState (601 first; 8192 connected, 8193
    // disconnected, or the error that ended the link) and returns its text.
    QString CurrentStatusEx(quintptr handle, int subEntry);
    QString GetMessText() const;
    // 0 and the link's addresses in ClientIP / ServerIP, or an error number.
    int GetProtocolEx(quintptr handle);
    // The entry name of the first active connection ("" when none); sets CurConnName
    // and CurRasConn.
    QString GetConnection();
    // Hangs up and waits up to waitMs. Without events the dial's progress is no longer
    // reported from the moment of the call.
    int DisconnectEx(quintptr handle, int subEntry, int waitMs, bool events);
    // Deletes entry EntryName.
    int DeletePhonebook();
    // 0 when no entry of that name exists; an empty name counts as existing.
    int ValidateName(const QString &name);

private:
    struct Progress;
    void setState(quint16 state, const QString &text);
    // Ends the reporting of earlier dials; returns the new generation.
    quint64 endGeneration();

    std::shared_ptr<DialUpService> m_service;
    std::shared_ptr<Progress> m_progress;
};

class RasStatistics {
public:
    explicit RasStatistics(std::shared_ptr<DialUpService> service);

    // Statistics slot 1 follows this connection.
    void bindSlot(quintptr handle) { m_handle = handle; }
    // Refreshes the totals; false when the link has none.
    bool GetPerfStats();
    void ResetPerfStats();

    quint64 BytesXmited = 0;
    quint64 BytesRcved = 0;

private:
    std::shared_ptr<DialUpService> m_service;
    quintptr m_handle = 0;
};

} // namespace voltari
