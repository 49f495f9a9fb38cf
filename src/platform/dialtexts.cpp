/*
 * Turns dial state and error numbers into the texts the client shows. It looks the number up in
 * one of two fixed tables and falls back to a numbered text for anything not listed.
 */
#include "platform/dialtexts.h"

#include "platform/dialupservice.h"

#include <utility>

namespace voltari {

namespace {

// States from this value up are never read as error numbers, whether or not they are listed.
constexpr int kFirstPausedState = 4096;

struct Text {
    int number;
    const char *text;
};

// Progress and link states.
const Text kStates[] = {
    {dialstate::OpenPort, "Opening the port"},
    {dialstate::PortOpened, "Port opened"},
    {dialstate::ConnectDevice, "Connecting to the server"},
    {dialstate::DeviceConnected, "Connected to the server"},
    {dialstate::AllDevicesConnected, "All devices connected"},
    {dialstate::Authenticate, "Verifying the user name and password"},
    {dialstate::Authenticated, "User name and password verified"},
    {dialstate::Connected, "Connected/Online"},
    {dialstate::Disconnected, "Disconnected"},
    {dialstate::NoStatus, "The connection status could not be read"},
};

// Error numbers.
const Text kErrors[] = {
    {dialerror::AccessDenied, "This program may not set up network links or routes"},
    {dialerror::InvalidHandle, "The connection handle is not valid"},
    {dialerror::Disconnected, "The remote computer closed the connection"},
    {dialerror::CannotFindEntry, "The phone-book entry was not found"},
    {dialerror::PortNotAvailable, "The device is in use or is not set up"},
    {dialerror::NoAnswer, "The remote computer did not answer"},
    {dialerror::AuthenticationFailed, "The user name or password is not valid"},
    {dialerror::PppTimeout, "The remote computer stopped answering"},
    {dialerror::PppNoProtocol, "No network protocol could be agreed with the remote computer"},
    {dialerror::EncryptionRefused, "The remote computer refused the required encryption"},
    {dialerror::AlreadyDialling, "This connection is already being dialled"},
    {dialerror::TunnelFailed, "The VPN connection could not be made"},
    {dialerror::NameNotResolved, "The server's name could not be resolved"},
    {dialerror::AuthServerSilent, "The authentication server did not answer"},
    {dialerror::CannotLoad, "A dial-up component could not be loaded"},
};

// Scans the table in order and returns the first entry's text for the number, or nullptr when no
// entry has it.
template <std::size_t N> const char *find(const Text (&table)[N], int number)
{
    for (const Text &entry : table) {
        if (entry.number == number)
            return entry.text;
    }
    return nullptr;
}

} // namespace

QString DialErrorText(int error)
{
    if (const char *text = find(kErrors, error))
        return QString::fromLatin1(text);
    // An unlisted error still reads with its number: 999 gives "Dial error 999".
    return QStringLiteral("Dial error %1").arg(error);
}

QString DialStateText(quint16 state)
{
    // The table comes first, so 601 and 8192 get their own texts before the range test. An
    // unlisted state such as 619 lies between 601 and 4096, so it reads as the error text "The
    // remote computer closed the connection".
    if (const char *text = find(kStates, state))
        return QString::fromLatin1(text);
    // Above 601 and below the paused states, the state field holds an error number.
    if (state > dialstate::NoStatus && state < kFirstPausedState)
        return DialErrorText(state);
    // Only unlisted states at or below 601, or at 4096 and above, get here: 5000 reads "Dial state
    // 5000".
    return QStringLiteral("Dial state %1").arg(state);
}

} // namespace voltari
