// A client of voltari-helper that dials through it, for the tests that need the client in
// a process of its own (another user, or one that is killed). Threads cannot be started
// in a child forked from the multi-threaded test, so the child runs this program.
//
//   dial <socket>        dials the sample up, reads the link, hangs up
//   refused <socket>     expects no dial-up facility (the daemon does not serve it)
//   hold <socket>        dials the sample up, writes 1 (or 0) to stdout and waits to be killed
//   visit <socket> <name> <own>   expects not to see or touch entry <name>, writes entry
//                        <own>, writes 1 to stdout and waits for a byte on stdin
// Exit status 0 when all went as expected, else the step that did not.

#include "dialsample.h"
#include "platform/helper/helperclient.h"
#include "platform/helper/helperdialup.h"

#include <QString>

#include <cstring>
#include <memory>

#include <unistd.h>

namespace {

using namespace voltari;

bool tell(char byte)
{
    return ::write(STDOUT_FILENO, &byte, 1) == 1;
}

int dialAndHangUp(HelperDialUp &dialup)
{
    if (dialup.readiness() != 0)
        return 1;
    test::ProgressRecorder progress;
    quintptr handle = 0;
    if (!test::DialSampleUp(dialup, progress, handle))
        return 2;
    const auto addresses = dialup.addresses(handle);
    if (!addresses || addresses->clientAddress != QStringLiteral("10.64.0.2"))
        return 3;
    const auto active = dialup.firstActive();
    if (!active || active->handle != handle)
        return 4;
    if (dialup.hangUp(handle, 5000) != 0 || dialup.status(handle).state != dialstate::Disconnected)
        return 5;
    return 0;
}

int refused(HelperDialUp &dialup)
{
    quintptr handle = 0;
    if (dialup.readiness() != dialerror::CannotLoad)
        return 1;
    return dialup.dial(test::SampleDialEntry().name, nullptr, handle) == dialerror::CannotLoad ? 0
                                                                                               : 2;
}

int hold(HelperDialUp &dialup)
{
    test::ProgressRecorder progress;
    quintptr handle = 0;
    if (!tell(test::DialSampleUp(dialup, progress, handle) ? 1 : 0))
        return 1;
    for (;;)
        ::pause();
}

int visit(HelperDialUp &dialup, const QString &other, const QString &own)
{
    if (dialup.entryExists(other) || dialup.readEntry(other))
        return 1;
    if (dialup.deleteEntry(other) != dialerror::CannotFindEntry)
        return 2;
    quintptr handle = 0;
    if (dialup.dial(other, nullptr, handle) != dialerror::CannotFindEntry)
        return 3;
    if (dialup.writeEntry(test::SampleDialEntry(own)) != 0)
        return 4;
    char byte = 0;
    if (!tell(1) || ::read(STDIN_FILENO, &byte, 1) != 1)
        return 5;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 100;
    HelperDialUp dialup(std::make_shared<helper::HelperClient>(QString::fromLocal8Bit(argv[2])));
    if (std::strcmp(argv[1], "dial") == 0)
        return dialAndHangUp(dialup);
    if (std::strcmp(argv[1], "refused") == 0)
        return refused(dialup);
    if (std::strcmp(argv[1], "hold") == 0)
        return hold(dialup);
    if (std::strcmp(argv[1], "visit") == 0 && argc == 5)
        return visit(dialup, QString::fromUtf8(argv[3]), QString::fromUtf8(argv[4]));
    return 100;
}
