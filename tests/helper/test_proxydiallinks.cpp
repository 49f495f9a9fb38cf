// The dial proxy's link table: reports that come before the dial's answer, the order of
// reports, a connection that ends, and hang-ups that mute a link.
#include "platform/dialtesthelpers.h"
#include "platform/dialtexts.h"
#include "platform/helper/proxydiallinks.h"

#include <gtest/gtest.h>

namespace voltari::helper {
namespace {

// Exercises ProxyDialLinks, which routes dial progress reports, keyed by daemon and dial number,
// to the sink given when the dial is answered. A dial goes through dialStarting(), dialAnswered()
// and then release(). Reports that arrive before release are held and later delivered in their
// order. connectionEnded() sends one Disconnected to links that have not already ended, and
// remove() silences a link. report() builds a progress record with the state's standard text.
DialProgress report(quint64 handle, quint16 state)
{
    return {handle, state, DialStateText(state)};
}

TEST(ProxyDialLinksTest, ReportsBeforeTheAnswerWaitForTheHandleAndKeepTheirOrder)
{
    ProxyDialLinks links;
    test::ProgressRecorder progress;
    links.dialStarting();
    links.onProgress(1, report(4, dialstate::OpenPort));
    links.onProgress(1, report(4, dialstate::PortOpened));
    // No link for dial 5 is ever answered, so this report reaches no sink.
    links.onProgress(1, report(5, dialstate::OpenPort)); // another dial's
    const quintptr handle = links.dialAnswered(1, 4, progress.sink());
    links.onProgress(1, report(4, dialstate::ConnectDevice)); // waits too until released
    // Answered but not yet released: all three of dial 4's reports are still held.
    EXPECT_TRUE(progress.states().empty());
    links.release(handle);
    links.onProgress(1, report(4, dialstate::Connected));
    const std::vector<quint16> expected = {dialstate::OpenPort, dialstate::PortOpened,
                                           dialstate::ConnectDevice, dialstate::Connected};
    EXPECT_EQ(progress.states(), expected);
    EXPECT_EQ(progress.textOf(dialstate::Connected), QStringLiteral("Connected/Online"));
    EXPECT_EQ(links.handleFor(1, 4), handle);
    EXPECT_FALSE(links.handleFor(2, 4)); // the same number of another daemon
}

TEST(ProxyDialLinksTest, AnEndedConnectionDropsItsLinksOnce)
{
    ProxyDialLinks links;
    test::ProgressRecorder up;
    test::ProgressRecorder failed;
    links.dialStarting();
    const quintptr upHandle = links.dialAnswered(1, 1, up.sink());
    links.release(upHandle);
    links.dialStarting();
    const quintptr failedHandle = links.dialAnswered(1, 2, failed.sink());
    links.release(failedHandle);
    links.onProgress(1, report(1, dialstate::Connected));
    // An error state ends this link before the connection itself ends.
    links.onProgress(1, report(2, quint16(dialerror::AuthenticationFailed)));

    links.connectionEnded(1, false);
    // A second end of the same connection adds nothing.
    links.connectionEnded(1, false);
    links.onProgress(1, report(1, dialstate::Connected)); // nothing after the end
    EXPECT_EQ(up.states(), std::vector<quint16>({dialstate::Connected, dialerror::Disconnected}));
    EXPECT_EQ(up.textOf(dialerror::Disconnected), DialErrorText(dialerror::Disconnected));
    // It had ended already: no drop on top of its error.
    EXPECT_EQ(failed.states(), std::vector<quint16>({dialerror::AuthenticationFailed}));
    // After the end, find still knows the handle but marks it dropped.
    EXPECT_EQ(links.find(upHandle, 1).kind, ProxyDialLinks::Found::Dropped);
}

TEST(ProxyDialLinksTest, ALinkOfAnEarlierConnectionIsADrop)
{
    ProxyDialLinks links;
    test::ProgressRecorder progress;
    links.dialStarting();
    const quintptr handle = links.dialAnswered(1, 1, progress.sink());
    links.release(handle);
    // Still connected, to the same daemon: live.
    links.connectionEnded(1, true);
    EXPECT_EQ(links.find(handle, 1).kind, ProxyDialLinks::Found::Live);
    EXPECT_EQ(links.find(handle, 2).kind, ProxyDialLinks::Found::Dropped);
    EXPECT_EQ(progress.states(), std::vector<quint16>({dialerror::Disconnected}));
    // A handle that was never given out is unknown, whatever the daemon.
    EXPECT_EQ(links.find(handle + 1, 2).kind, ProxyDialLinks::Found::Unknown);
}

TEST(ProxyDialLinksTest, ARemovedLinkHearsNothingMore)
{
    ProxyDialLinks links;
    test::ProgressRecorder progress;
    links.dialStarting();
    const quintptr handle = links.dialAnswered(1, 1, progress.sink());
    links.release(handle);
    // Removed from within its own report: no wait on itself.
    progress.onReport([&](quint16 state) {
        if (state == dialstate::Authenticate)
            links.remove(handle);
    });
    // Connected arrives after the removal and must not reach the sink, and neither may the
    // Disconnected from connectionEnded below.
    for (const quint16 state : {dialstate::OpenPort, dialstate::Authenticate, dialstate::Connected})
        links.onProgress(1, report(1, state));
    links.connectionEnded(1, false);
    EXPECT_EQ(progress.states(),
              std::vector<quint16>({dialstate::OpenPort, dialstate::Authenticate}));
    EXPECT_EQ(links.find(handle, 1).kind, ProxyDialLinks::Found::Unknown);
}

TEST(ProxyDialLinksTest, ReportsFromTwoThreadsAreDeliveredOneAtATime)
{
    ProxyDialLinks links;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::atomic<int> delivered{0};
    links.dialStarting();
    const quintptr handle = links.dialAnswered(1, 1, [&](quint16, const QString &) {
        if (inside.fetch_add(1) != 0)
            overlapped = true;
        std::this_thread::yield();
        inside.fetch_sub(1);
        delivered.fetch_add(1);
    });
    // Reports race with release(): any of the 200 may arrive before, during or after it, and all
    // must be delivered with no two overlapping.
    std::thread reader([&] {
        for (int i = 0; i < 200; ++i)
            links.onProgress(1, report(1, dialstate::Authenticate));
    });
    links.release(handle);
    reader.join();
    links.remove(handle);
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(delivered.load(), 200);
}

} // namespace
} // namespace voltari::helper
