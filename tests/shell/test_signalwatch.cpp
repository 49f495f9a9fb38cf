/*
 * Tests SignalWatch, which turns caught signals into calls made from the Qt event loop, and
 * SingleInstance, which uses a lock file to tell a first client from a later one and lets a later
 * one send the running client a show request seen as kShowRequestSignal. Only one watch can exist
 * at a time, and destroying it restores the signals' previous actions.
 */
#include "shell/signalwatch.h"
#include "shell/singleinstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

// Runs the event loop until the handler has seen count signals, or two seconds pass.
void waitFor(const std::vector<int> &seen, std::size_t count)
{
    // The deadline is two seconds; each processEvents call waits up to 50 ms for events, so the
    // loop sleeps rather than spins and rechecks the count after every wake-up.
    const QDeadlineTimer deadline(2000);
    while (seen.size() < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

TEST(SignalWatch, EachSignalBecomesACallInTheEventLoopAndTheProcessLives)
{
    std::vector<int> seen;
    {
        // The handler only records each number, so seen keeps the order of delivery.
        SignalWatch watch({SIGTERM, SIGINT, SIGHUP, kShowRequestSignal},
                          [&seen](int signalNumber) { seen.push_back(signalNumber); });
        ASSERT_TRUE(watch.watching());
        // SIGTERM is raised twice so the test can show that a repeated signal gives two calls and
        // is not merged.
        const int sent[] = {SIGTERM, SIGINT, SIGHUP, kShowRequestSignal, SIGTERM};
        for (const int signalNumber : sent)
            ASSERT_EQ(::raise(signalNumber), 0);
        EXPECT_TRUE(seen.empty()) << "the handler runs in the loop, not in the signal";
        waitFor(seen, std::size(sent));
        EXPECT_EQ(seen, (std::vector<int>{SIGTERM, SIGINT, SIGHUP, kShowRequestSignal, SIGTERM}));

        // Created while the first watch is alive, so it must refuse to watch.
        SignalWatch second({SIGTERM}, [](int) {});
        EXPECT_FALSE(second.watching()) << "one watch per process";
    }
    // The previous actions are back.
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP, kShowRequestSignal}) {
        struct sigaction now {};
        ASSERT_EQ(::sigaction(signalNumber, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << signalNumber;
    }
}

TEST(SingleInstance, ASecondClientFindsTheFirstAndAsksItToShow)
{
    QTemporaryDir dir;
    const QString lock = dir.filePath(u"voltari.lock"_s);
    std::vector<int> seen;
    // The watch spans the block, so it catches the show request that second sends to the first
    // client, both in this process.
    SignalWatch watch({kShowRequestSignal},
                      [&seen](int signalNumber) { seen.push_back(signalNumber); });

    {
        SingleInstance first(lock);
        ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
        SingleInstance second(lock);
        EXPECT_EQ(second.claim(), SingleInstance::Claim::Running);
        EXPECT_TRUE(second.askRunningToShow());
        waitFor(seen, 1);
        EXPECT_EQ(seen, std::vector<int>{kShowRequestSignal});
    }
    // The first client has ended: the next start is the client.
    SingleInstance next(lock);
    EXPECT_EQ(next.claim(), SingleInstance::Claim::First);
}

TEST(SingleInstance, TheLockOfAClientThatDiedDoesNotStopTheNextStart)
{
    QTemporaryDir dir;
    const QString lock = dir.filePath(u"voltari.lock"_s);
    // The child claims the lock and leaves through _exit, running no destructors, so its lock file
    // stays behind as a killed client would leave it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SingleInstance dying(lock);
        ::_exit(dying.claim() == SingleInstance::Claim::First ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The file remains but no process holds it; the next claim must not take the file's presence
    // alone as a running client.
    ASSERT_TRUE(QFile::exists(lock)) << "a killed client leaves its lock file";

    SingleInstance next(lock);
    EXPECT_EQ(next.claim(), SingleInstance::Claim::First);
}

TEST(SingleInstance, NoLockMeansNoOtherClientIsKnown)
{
    // A lock in a folder that does not exist gives Unavailable, neither First nor Running.
    SingleInstance nowhere(u"/nonexistent-voltari-dir/voltari.lock"_s);
    EXPECT_EQ(nowhere.claim(), SingleInstance::Claim::Unavailable);
}

} // namespace
} // namespace voltari
