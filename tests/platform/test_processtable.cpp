// The process table over /proc, with decoy service hosts the test starts.
#include "decoys.h"
#include "platform/linux/procprocesstable.h"
#include "platform/linux/systemdservicecontrol.h"

#include <gtest/gtest.h>

namespace voltari {
namespace {

TEST(ProcProcessTableTest, NamesCommandLinesAndEnding)
{
    test::Decoys decoys(QStringLiteral(VOLTARI_STANDIN_PPPD));
    ASSERT_TRUE(decoys.ready());
    // The second call passes an argument containing a space and a trailing empty argument, which
    // the command-line check below relies on.
    const qint64 first = decoys.start({QStringLiteral("-k"), QStringLiteral("netsvcs")});
    const qint64 second =
        decoys.start({QStringLiteral("-k"), QStringLiteral("two words"), QString()});
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);

    ProcProcessTable table;
    const std::vector<ProcessEntry> snapshot = table.snapshot();
    std::vector<qint64> order;
    for (const ProcessEntry &entry : snapshot) {
        // The snapshot lists every process on the machine, so only the two started ones are
        // checked and all others are skipped.
        if (entry.id == first || entry.id == second) {
            EXPECT_EQ(entry.name, QStringLiteral("svchost.exe"));
            order.push_back(entry.id);
        }
    }
    ASSERT_EQ(order.size(), 2u);
    EXPECT_LT(order.front(), order.back()); // ascending ids, as /proc lists them
    EXPECT_TRUE(
        std::is_sorted(snapshot.begin(), snapshot.end(),
                       [](const ProcessEntry &a, const ProcessEntry &b) { return a.id < b.id; }));

    // The arguments joined by spaces: the NULs between them become spaces.
    EXPECT_EQ(table.commandLine(first), decoys.path() + QStringLiteral(" -k netsvcs"));
    // The space inside "two words" reads like a separator, and the empty last argument leaves a
    // single trailing space after "words".
    EXPECT_EQ(table.commandLine(second), decoys.path() + QStringLiteral(" -k two words "));

    // Ending the first process must not touch the second. A second terminate of the same id fails
    // because the process is already gone.
    EXPECT_TRUE(table.terminate(first));
    EXPECT_TRUE(decoys.killed(first));
    EXPECT_FALSE(table.commandLine(first));
    EXPECT_TRUE(decoys.running(second));
    EXPECT_FALSE(table.terminate(first));
}

TEST(SystemdServiceControlTest, AMissingServiceFailsHarmlessly)
{
    SystemdServiceControl services;
    // A name that does not exist, a path-like name and an empty name must each give false.
    EXPECT_FALSE(services.startService(QStringLiteral("voltari-no-such-service")));
    EXPECT_FALSE(services.startService(QStringLiteral("../etc/passwd")));
    EXPECT_FALSE(services.startService(QString()));
}

} // namespace
} // namespace voltari
