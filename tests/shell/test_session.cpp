/*
 * Tests the process-wide session state and its reset, the Delay wait that runs the event loop, and
 * the exit steps that save the line positions to the registry store and remove the route scripts.
 */
#include "platform/linux/jsonregistrystore.h"
#include "shell/delay.h"
#include "shell/exitsteps.h"
#include "shell/pas_comm.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <ctime>

namespace voltari {
namespace {

// Reads the CPU time of the whole process, not wall time, so a wait that sleeps in the event loop
// adds little, while a busy loop adds about its full length.
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

TEST(Session, StartValues)
{
    // Reset first: earlier tests in this binary may have changed the shared session.
    ResetSession();
    const SessionState &s = Session();
    EXPECT_FALSE(s.LoggedIn);
    EXPECT_TRUE(s.UseAccountCredentials);
    EXPECT_FALSE(s.LinkUp);
    EXPECT_FALSE(s.RoutesApplied);
    // BatchProbeActive and LanguageCode are atomics, so they are read with load().
    EXPECT_FALSE(s.BatchProbeActive.load());
    EXPECT_EQ(s.LanguageCode.load(), 0);
    EXPECT_EQ(s.ConnHandle, 0u);
    EXPECT_TRUE(s.UserName.isEmpty());
    EXPECT_EQ(s.LineCatalogue, nullptr);
}

TEST(Session, ResetClearsWhatWasSet)
{
    // Session() returns the same shared state each time, so these writes are what ResetSession
    // must undo.
    Session().UserName = QStringLiteral("u");
    Session().LoggedIn = true;
    Session().LanguageCode = 2;
    ResetSession();
    EXPECT_TRUE(Session().UserName.isEmpty());
    EXPECT_FALSE(Session().LoggedIn);
    EXPECT_EQ(Session().LanguageCode.load(), 0);
}

TEST(Delay, ZeroReturnsAtOnce)
{
    QElapsedTimer t;
    t.start();
    Delay(0);
    EXPECT_LT(t.elapsed(), 50);
}

TEST(Delay, ProcessesEventsWhileWaitingAndDoesNotSpin)
{
    int fired = 0;
    // Both timers are due well inside the 300 ms wait, so fired reaching 2 shows that Delay
    // dispatches events while it waits.
    QTimer::singleShot(20, [&] { ++fired; });
    QTimer::singleShot(60, [&] { ++fired; });
    QElapsedTimer t;
    t.start();
    const double cpuBefore = cpuSeconds();
    Delay(300);
    const double cpuUsed = cpuSeconds() - cpuBefore;
    EXPECT_GE(t.elapsed(), 300);
    EXPECT_EQ(fired, 2);
    // A spinning wait would burn the whole 300 ms of CPU.
    EXPECT_LT(cpuUsed, 0.15);
}

TEST(Delay, NestedDelaysEachWaitTheirOwnTime)
{
    QElapsedTimer inner;
    qint64 innerElapsed = -1;
    // This timer fires during the outer Delay(50), and its handler starts a 100 ms Delay nested
    // inside that wait.
    QTimer::singleShot(10, [&] {
        inner.start();
        Delay(100);
        innerElapsed = inner.elapsed();
    });
    Delay(50);
    // The outer wait returns only after the nested one, as with any re-entrant loop.
    EXPECT_GE(innerElapsed, 100);
}

TEST(ExitSteps, ProgramFolderEndsWithADelimiter)
{
    EXPECT_TRUE(ProgramFolder().endsWith(u'/'));
}

TEST(ExitSteps, LinePositionsGoToTheMachineKey)
{
    test::TempRegistry reg;
    // The positions 3 and -1 are stored as the strings "3" and "-1" under LocalMachine, and
    // nothing is written under CurrentUser.
    ASSERT_TRUE(SaveLinePositions(*reg.store, 3, -1));
    // The doubled backslashes in the literal give the key "\SOFTWARE\vpnclient".
    const QString key = QStringLiteral("\\SOFTWARE\\vpnclient");
    EXPECT_EQ(reg.store->readString(RegistryHive::LocalMachine, key, QStringLiteral("AREACombobox2")),
              QStringLiteral("3"));
    EXPECT_EQ(reg.store->readString(RegistryHive::LocalMachine, key, QStringLiteral("IPCombobox2")),
              QStringLiteral("-1"));
    EXPECT_FALSE(reg.store->keyExists(RegistryHive::CurrentUser, key));
    // Written again over the old values.
    ASSERT_TRUE(SaveLinePositions(*reg.store, 0, 5));
    EXPECT_EQ(reg.store->readString(RegistryHive::LocalMachine, key, QStringLiteral("IPCombobox2")),
              QStringLiteral("5"));
}

TEST(ExitSteps, RouteScriptsAreDeletedAndMissingOnesAreFine)
{
    QTemporaryDir dir;
    // The folder is passed with its trailing delimiter, the same form ProgramFolder returns.
    const QString appDir = dir.path() + u'/';
    // keep.bat is not a route script and must survive the deletion.
    for (const char *name : {"route.bat", "delroute.bat", "keep.bat"}) {
        QFile f(appDir + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    DeleteRouteScripts(appDir);
    EXPECT_FALSE(QFile::exists(appDir + QStringLiteral("route.bat")));
    EXPECT_FALSE(QFile::exists(appDir + QStringLiteral("delroute.bat")));
    EXPECT_TRUE(QFile::exists(appDir + QStringLiteral("keep.bat")));
    DeleteRouteScripts(appDir);  // nothing left to delete: no error
}

// Last: quitting the application ends every pending wait.
TEST(DelayAtExit, ReturnsEarlyWhenTheApplicationQuits)
{
    // exit from a timer ends the event loop that the pending Delay runs; the 4000 ms bound sits
    // well under the 5000 ms asked for.
    QTimer::singleShot(50, [] { QCoreApplication::exit(0); });
    QElapsedTimer t;
    t.start();
    Delay(5000);
    EXPECT_LT(t.elapsed(), 4000);
    // Once the application has been told to exit, IsTerminating stays true for the rest of the
    // process.
    EXPECT_TRUE(IsTerminating());
    t.restart();
    Delay(1000);  // already terminating: no wait at all
    EXPECT_LT(t.elapsed(), 500);
}

} // namespace
} // namespace voltari
