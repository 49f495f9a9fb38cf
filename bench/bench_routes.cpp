// Route batches: the rtnetlink seam against `ip -batch` and against a bare rtnetlink floor
// (the same requests in as few sends as the socket takes, no acknowledgement per route) with
// the same 10,000 routes, and DeleteRoutes over a 10,000-row table with a 10,000-entry list.
// Everything runs in a network namespace made at start; without one only the in-memory
// benchmark runs.

#include "netcfg/fakeiphelper.h"
#include "netcfg/ipv4text.h"
#include "netcfg/netnssandbox.h"
#include "netcfg/routeplan.h"
#include "platform/linux/jsonregistrystore.h"
#include "platform/linux/netlinkiphelper.h"

#include <QFile>
#include <QTemporaryDir>

#include "rawroutesender.h"

#include <benchmark/benchmark.h>
#include <linux/rtnetlink.h>
#include <net/if.h>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;
using namespace voltari;

namespace {

// Route count shared by every batch, the text list and the ip batch files.
constexpr int kRoutes = 10000;
// The next hop in numeric form. benchList and the ip batch lines write the same gateway as
// 192.168.1.1.
constexpr quint32 kGateway = 0xC0A80101u;

// Points at the sandbox that lives on main's stack. It is set before any benchmark runs, even when
// the namespace could not be made.
test::NetnsSandbox *g_sandbox = nullptr;

// Accumulates separately timed add and delete phases over every run of a benchmark function,
// including the framework's repeated calls. The means therefore divide by the total iteration
// count, and they are 0 when nothing ran.
struct Timing {
    double addSeconds = 0;
    double deleteSeconds = 0;
    long iterations = 0;

    double addMs() const { return iterations ? addSeconds * 1000 / double(iterations) : 0; }
    double deleteMs() const { return iterations ? deleteSeconds * 1000 / double(iterations) : 0; }
};
// Globals so that main can print the comparison table after RunSpecifiedBenchmarks returns.
Timing g_seam;
Timing g_ipBatch;
Timing g_floor;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// 11.a.b.0/24 for i = a * 256 + b
quint32 destination(int i)
{
    return 0x0B000000u | (quint32(i) << 8);
}

// Every route is a /24 through kGateway on lanIndex with metric 0.
std::vector<RouteSpec> benchRoutes(quint32 lanIndex)
{
    std::vector<RouteSpec> routes;
    routes.reserve(kRoutes);
    for (int i = 0; i < kRoutes; ++i)
        routes.push_back({destination(i), 0xFFFFFF00u, kGateway, lanIndex, 0});
    return routes;
}

// The same destinations as benchRoutes, written as text, so DeleteRoutes finds a list entry for
// every row the kernel holds.
Tmyrouters benchList()
{
    Tmyrouters list;
    list.reserve(kRoutes);
    for (int i = 0; i < kRoutes; ++i)
        list.push_back({Ipv4Text(destination(i)), u"255.255.255.0"_s, u"192.168.1.1"_s});
    return list;
}

bool inSandbox(benchmark::State &state)
{
    // Needs both a ready sandbox and an interface named v0 visible from this thread. The ip batch
    // lines name dev v0 directly.
    if (g_sandbox && g_sandbox->ready() && ::if_nametoindex("v0") != 0)
        return true;
    state.SkipWithError("no network namespace");
    return false;
}

// Returns true for an empty result list.
bool allOk(const std::vector<RouteChange> &results)
{
    for (const RouteChange &r : results) {
        if (!r.ok())
            return false;
    }
    return true;
}

// The seam's createRoutes and deleteRoutes, each timed with steady_clock into g_seam. The delete
// rows are built from the same specs, so every iteration removes exactly what it added and leaves
// the table as it found it.
void SeamAddDelete10k(benchmark::State &state)
{
    if (!inSandbox(state))
        return;
    NetlinkIpHelper ip;
    const std::vector<RouteSpec> routes = benchRoutes(g_sandbox->lanIndex());
    std::vector<IpRoute> rows;
    for (const RouteSpec &r : routes) {
        IpRoute row;
        row.destination = r.destination;
        row.mask = r.mask;
        row.nextHop = r.nextHop;
        row.interfaceIndex = r.interfaceIndex;
        rows.push_back(row);
    }
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const bool added = allOk(ip.createRoutes(routes));
        g_seam.addSeconds += secondsSince(start);
        start = std::chrono::steady_clock::now();
        // Delete runs even if the add failed, so the table is cleaned up before the skip.
        const bool deleted = allOk(ip.deleteRoutes(rows));
        g_seam.deleteSeconds += secondsSince(start);
        ++g_seam.iterations;
        // The time is recorded before the failure check, so a failed iteration still counts in the
        // summary's mean.
        if (!added || !deleted) {
            state.SkipWithError("a route was refused");
            return;
        }
    }
    // Two operations per route per iteration: one add and one delete.
    state.SetItemsProcessed(state.iterations() * 2 * kRoutes);
}

void IpBatchAddDelete10k(benchmark::State &state)
{
    if (!inSandbox(state))
        return;
    // The batch files are written once, outside the timed loop.
    QTemporaryDir dir;
    const QString addFile = dir.filePath(u"add"_s);
    const QString deleteFile = dir.filePath(u"delete"_s);
    {
        QFile add(addFile);
        QFile del(deleteFile);
        if (!add.open(QIODevice::WriteOnly) || !del.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the batch files");
            return;
        }
        for (int i = 0; i < kRoutes; ++i) {
            const QByteArray route =
                Ipv4Text(destination(i)).toLatin1() + "/24 via 192.168.1.1 dev v0\n";
            add.write("route add " + route);
            del.write("route del " + route);
        }
    }
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // Success here means only that ip exited with status 0.
        const bool added = test::RunProgram(u"ip"_s, {u"-batch"_s, addFile}) == 0;
        g_ipBatch.addSeconds += secondsSince(start);
        start = std::chrono::steady_clock::now();
        const bool deleted = test::RunProgram(u"ip"_s, {u"-batch"_s, deleteFile}) == 0;
        g_ipBatch.deleteSeconds += secondsSince(start);
        ++g_ipBatch.iterations;
        if (!added || !deleted) {
            state.SkipWithError("ip -batch failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * 2 * kRoutes);
}

// The same add and delete through RawRouteSender, so the seam's per-route acknowledgements can be
// compared against a floor without them.
void RawFloorAddDelete10k(benchmark::State &state)
{
    if (!inSandbox(state))
        return;
    bench::RawRouteSender raw;
    const std::vector<RouteSpec> routes = benchRoutes(g_sandbox->lanIndex());
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // run returns the refusal count or -1, and either nonzero value skips the benchmark.
        const int addRefused = raw.run(RTM_NEWROUTE, routes);
        g_floor.addSeconds += secondsSince(start);
        start = std::chrono::steady_clock::now();
        const int deleteRefused = raw.run(RTM_DELROUTE, routes);
        g_floor.deleteSeconds += secondsSince(start);
        ++g_floor.iterations;
        if (addRefused != 0 || deleteRefused != 0) {
            state.SkipWithError("a route was refused");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * 2 * kRoutes);
}

// The client's whole path: read the table and the ARP cache, validate, batch; with argument
// 1 also the crash journal in a JSON machine hive, written before the batch goes out.
void RoutePlanAddDelete10k(benchmark::State &state)
{
    if (!inSandbox(state))
        return;
    QTemporaryDir dir;
    std::unique_ptr<JsonRegistryStore> journal;
    // With argument 0 the journal stays null and RoutePlan gets no store. With argument 1 both
    // hives are created in the temporary directory.
    if (state.range(0) != 0)
        journal = std::make_unique<JsonRegistryStore>(dir.filePath(u"user"_s),
                                                      dir.filePath(u"machine"_s));
    NetlinkIpHelper ip;
    RoutePlan plan(ip, journal.get());
    plan.routerlist = benchList();
    for (auto _ : state) {
        const RouteBatchReport added = plan.AddRoutes();
        const RouteBatchReport deleted = plan.DeleteRoutes();
        // done must equal kRoutes for both the add and the delete.
        if (added.done != kRoutes || deleted.done != kRoutes) {
            state.SkipWithError("a route was refused");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * 2 * kRoutes);
}

// DeleteRoutes alone against the kernel: a 10,000-row table (plus the LAN's), 10,000 entries.
void DeleteRoutesNetns10k(benchmark::State &state)
{
    if (!inSandbox(state))
        return;
    NetlinkIpHelper ip;
    const std::vector<RouteSpec> routes = benchRoutes(g_sandbox->lanIndex());
    RoutePlan plan(ip);
    plan.routerlist = benchList();
    for (auto _ : state) {
        // Only DeleteRoutes is timed. The routes are put back untimed before each delete, and the
        // add result is checked afterwards together with the delete.
        state.PauseTiming();
        const bool added = allOk(ip.createRoutes(routes));
        state.ResumeTiming();
        const RouteBatchReport deleted = plan.DeleteRoutes();
        if (!added || deleted.done != kRoutes) {
            state.SkipWithError("a route was refused");
            return;
        }
    }
}

// The matching itself: validation of 10,000 entries and the set lookup of 10,000 rows.
void DeleteRoutesMatching10k(benchmark::State &state)
{
    test::FakeIpHelper ip;
    // Set so that each iteration meets the same 10,000 rows.
    ip.keepTableOnDelete = true;
    // The interface index passed here is not copied into the rows, which hold only destination,
    // mask and next hop.
    for (const RouteSpec &r : benchRoutes(3)) {
        IpRoute row;
        row.destination = r.destination;
        row.mask = r.mask;
        row.nextHop = r.nextHop;
        ip.table.rows.push_back(row);
    }
    RoutePlan plan(ip);
    plan.routerlist = benchList();
    for (auto _ : state) {
        const RouteBatchReport report = plan.DeleteRoutes();
        // Keeps the report from being discarded as unused.
        benchmark::DoNotOptimize(report.done);
    }
}

BENCHMARK(SeamAddDelete10k)->Unit(benchmark::kMillisecond)->UseRealTime();
// Real time: the work happens in the ip child process.
BENCHMARK(IpBatchAddDelete10k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawFloorAddDelete10k)->Unit(benchmark::kMillisecond)->UseRealTime();
// Arg(0) runs without the journal and Arg(1) with it.
BENCHMARK(RoutePlanAddDelete10k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DeleteRoutesNetns10k)->Unit(benchmark::kMillisecond)->UseRealTime();
// Default CPU time is used, since everything here stays in process memory.
BENCHMARK(DeleteRoutesMatching10k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Any argument the framework did not consume ends the run with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Benchmarks run on this thread, so the namespace covers all of them.
    test::NetnsSandbox sandbox;
    // A failed namespace is only reported, not fatal. Every benchmark that calls inSandbox then
    // skips, and DeleteRoutesMatching10k still runs.
    if (!sandbox.ready())
        std::fprintf(stderr, "network namespace unavailable: %s\n", qPrintable(sandbox.failure()));
    g_sandbox = &sandbox;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The table is printed only when the seam, ip -batch and floor benchmarks each completed at
    // least one iteration.
    if (g_seam.iterations && g_ipBatch.iterations && g_floor.iterations) {
        std::printf("\n10,000 routes, mean per run      add (ms)   delete (ms)\n");
        std::printf("  rtnetlink seam               %9.2f   %11.2f\n", g_seam.addMs(),
                    g_seam.deleteMs());
        std::printf("  ip -batch                    %9.2f   %11.2f\n", g_ipBatch.addMs(),
                    g_ipBatch.deleteMs());
        std::printf("  raw rtnetlink, no acks       %9.2f   %11.2f\n", g_floor.addMs(),
                    g_floor.deleteMs());
        // A ratio above 1 means the first one is slower. For example, ip -batch at 300 ms against
        // the seam at 100 ms prints 3.00x.
        std::printf("  ip -batch / seam             %9.2fx  %10.2fx\n",
                    g_ipBatch.addMs() / g_seam.addMs(), g_ipBatch.deleteMs() / g_seam.deleteMs());
        std::printf("  seam / raw floor             %9.2fx  %10.2fx\n",
                    g_seam.addMs() / g_floor.addMs(), g_seam.deleteMs() / g_floor.deleteMs());
    }
    return 0;
}
