// Batch probing over loopback: how closely a pass keeps to its 50 ms pacing and what it
// costs, the seam's round-trip time against fping, and the pool's unpaced throughput
// against fping -c1 over the same 200 addresses. Loopback only.
//   bench_probe          (offscreen; run as root or where ping_group_range allows ICMP)
#include "backend/obscure.h"
#include "lines/batchprober.h"
#include "lines/linetreemodel.h"
#include "platform/icmpecho.h"
#include "platform/linux/icmpechosocket.h"
#include "platform/linux/jsonregistrystore.h"
#include "platform/platform.h"
#include "service/linelist.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <thread>
#include <vector>

#include <sys/resource.h>

using namespace voltari;

namespace {

constexpr int kRows = 200;

// Builds one CRLF-separated section with an entry lo-i for each i in 1..kRows, whose address
// 127.0.0.i goes through backend::LayeredEncodeB before it is written.
QString loopbackCatalogue()
{
    QString text = QStringLiteral("[Loopback]\r\n");
    for (int i = 1; i <= kRows; ++i)
        text += QStringLiteral("lo-%1=%2,90%,1,1\r\n")
                    .arg(i)
                    .arg(backend::LayeredEncodeB(QStringLiteral("127.0.0.%1").arg(i)));
    return text;
}

// User plus system CPU time of the whole process, so time spent on worker threads counts too.
// Seconds and microseconds are summed separately, so a microsecond total above 1e6 still adds up
// correctly after the division.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Sets up a logged-in session and a shown main form over the loopback catalogue for one benchmark,
// and undoes all of it on destruction. The registry hives live in dir, so they vanish with the
// Window.
struct Window {
    QTemporaryDir dir;
    Platform previous;
    std::unique_ptr<Tfrmmain> frm;

    Window()
    {
        auto registry = std::make_shared<JsonRegistryStore>(dir.path() + QStringLiteral("/u"),
                                                            dir.path() + QStringLiteral("/m"));
        // Only the registry store and the Linux ICMP echo are supplied and the other two slots are
        // null. The platform that was in place is kept so the destructor can put it back.
        previous = installPlatform({registry, nullptr, nullptr, makeLinuxIcmpEcho()});
        // Turned off before the form exists, because the destructor calls FormClose and the
        // benchmark process has to keep running afterwards.
        Tfrmmain::setExitProcessOnClose(false);
        // The session and the catalogue are set up before Tfrmmain is constructed.
        ResetSession();
        Session().LoggedIn = true;
        Session().AppDir = dir.path() + QStringLiteral("/");
        LoadLineCatalogue(loopbackCatalogue());
        frm = std::make_unique<Tfrmmain>();
        frm->show();
        frm->mainshowTimer();
    }
    // The form is closed and destroyed while the benchmark platform is still installed. Only then
    // is the previous platform restored and the session reset, so the next benchmark starts from
    // scratch.
    ~Window()
    {
        frm->FormClose();
        frm.reset();
        installPlatform(std::move(previous));
        ResetSession();
    }
};

bool icmpAvailable()
{
    return makeLinuxIcmpEcho()->echo({QStringLiteral("127.0.0.1"), 56, 64, 1000}).status !=
           EchoStatus::NoSocket;
}

// One pass of the feeder over 200 rows as the user starts it: wall time against
// 200 x 50 ms, and the client's CPU time during the pass.
void BM_ProbePass200(benchmark::State &state)
{
    if (!icmpAvailable()) {
        state.SkipWithError("ICMP not permitted");
        return;
    }
    Window w;
    // This first click starts the feeder. The first pass is waited out before the timed loop, so
    // starting the workers is not counted.
    w.frm->btn_speedClick();
    BatchProber *prober = BatchProber::find(w.frm.get());
    QEventLoop loop;
    // Each passFinished quits the loop, so every later loop.exec() lasts exactly one pass.
    QObject::connect(prober, &BatchProber::passFinished, &loop, &QEventLoop::quit);
    loop.exec(); // the first pass also starts the workers
    double ratio = 0, cpu = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const double cpuBefore = cpuSeconds();
        loop.exec();
        const double wall = double(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(wall);
        // Wall time over the ideal pass of kRows × kFeederPacingMs. With 50 ms pacing the ideal is
        // 10 s, so a 10.5 s pass adds 1.05.
        ratio += wall / (kRows * kFeederPacingMs / 1000.0);
        cpu += cpuSeconds() - cpuBefore;
    }
    // The second click stops the feeder before the Window is torn down.
    w.frm->btn_speedClick();
    state.counters["pace_ratio"] = ratio / double(state.iterations());
    state.counters["cpu_ms_per_pass"] = 1000 * cpu / double(state.iterations());
    // CPU seconds per ideal pass second. For example, 0.2 s of CPU across one 10 s ideal pass
    // gives 0.02.
    state.counters["cpu_share"] =
        cpu / (double(state.iterations()) * kRows * kFeederPacingMs / 1000.0);
}
BENCHMARK(BM_ProbePass200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Takes the vector by value so sorting leaves the caller's data alone. For an even count it
// returns the upper of the two middle values, and for an empty vector it returns 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The round trip the seam measures for 127.0.0.1 against fping's, 200 echoes each, 5 ms apart.
void BM_RttAgainstFping(benchmark::State &state)
{
    if (!icmpAvailable()) {
        state.SkipWithError("ICMP not permitted");
        return;
    }
    constexpr int kCount = 200;
    // A concrete socket rather than the installed platform, since no Window is set up here.
    IcmpEchoSocket echo;
    std::vector<double> seam, fping;
    for (auto _ : state) {
        seam.clear();
        fping.clear();
        for (int i = 0; i < kCount; ++i) {
            const EchoResult r = echo.echo({QStringLiteral("127.0.0.1"), 56, 64, 1000});
            // Only replies are kept, so timeouts and errors show up as seam_replies below kCount
            // instead of skewing the median.
            if (r.status == EchoStatus::Reply)
                seam.push_back(double(r.rttMicros));
            // This gap matches fping's -p 5 below, so both sides send at the same rate.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        QProcess p;
        p.start(QStringLiteral("fping"),
                {QStringLiteral("-C"), QString::number(kCount), QStringLiteral("-p"),
                 QStringLiteral("5"), QStringLiteral("-q"), QStringLiteral("127.0.0.1")});
        // A 30 s cap on a run that should take about one second. If it is reached, the whole
        // benchmark is skipped.
        if (!p.waitForFinished(30000)) {
            state.SkipWithError("fping did not finish");
            return;
        }
        // "127.0.0.1 : 0.03 0.02 ..." in milliseconds, on stderr.
        const QString out = QString::fromLocal8Bit(p.readAllStandardError());
        const QStringList fields =
            out.section(QLatin1Char(':'), 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &f : fields) {
            bool ok = false;
            const double ms = f.toDouble(&ok);
            if (ok)
                fping.push_back(ms * 1000);
        }
    }
    // Both vectors are cleared at the start of each iteration, so these counters describe only the
    // last iteration.
    state.counters["seam_median_us"] = median(seam);
    state.counters["fping_median_us"] = median(fping);
    state.counters["seam_replies"] = double(seam.size());
    state.counters["fping_replies"] = double(fping.size());
}
BENCHMARK(BM_RttAgainstFping)->Unit(benchmark::kMillisecond)->Iterations(1);

// The pool without the feeder's pacing: one echo to each of 127.0.0.1..200.
void BM_PoolUnpaced200(benchmark::State &state)
{
    if (!icmpAvailable()) {
        state.SkipWithError("ICMP not permitted");
        return;
    }
    Window w;
    BatchProber *prober = BatchProber::of(w.frm.get());
    // Pacing 0 removes the feeder's delay between rows, leaving only the pool's own speed.
    prober->setPacingMs(0);
    LineTreeModel *model = w.frm->vt1Model;
    for (auto _ : state) {
        state.PauseTiming();
        w.frm->AreaTxt2Change(); // fresh rows: every delay "NA"
        int probed = 0;
        QEventLoop loop;
        // Once kRows signals have arrived, each further rowProbed re-checks every row. The loop
        // quits only when no delay is still kDelayNotMeasured, so a late or repeated signal cannot
        // end the iteration early.
        auto counting = QObject::connect(prober, &BatchProber::rowProbed, &loop, [&] {
            if (++probed >= kRows) {
                for (const ps &row : model->rows())
                    if (row.delay == kDelayNotMeasured)
                        return;
                loop.quit();
            }
        });
        // The timed span runs from the start click until the last row has a delay. Resetting rows,
        // stopping and disconnecting all happen while timing is paused.
        state.ResumeTiming();
        w.frm->btn_speedClick();
        loop.exec();
        state.PauseTiming();
        w.frm->btn_speedClick();
        // Disconnecting leaves only the next iteration's lambda attached, since each one refers to
        // its own loop and counter.
        QObject::disconnect(counting);
        state.ResumeTiming();
    }
    // kIsRate divides the total number of echoes by the measured time, giving echoes per second
    // across all iterations.
    state.counters["echoes_per_s"] =
        benchmark::Counter(double(kRows) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PoolUnpaced200)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// fping -c1 over the same 200 addresses, as fast as fping goes (-i 1: 1 ms between hosts).
void BM_FpingC1_200(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("fping"),
                {QStringLiteral("-c1"), QStringLiteral("-q"), QStringLiteral("-i"),
                 QStringLiteral("1"), QStringLiteral("-g"), QStringLiteral("127.0.0.1"),
                 QStringLiteral("127.0.0.200")});
        // Any nonzero exit code or a timeout skips the benchmark, so hosts that do not answer
        // invalidate the comparison instead of shortening it.
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            state.SkipWithError("fping failed");
            return;
        }
    }
    state.counters["echoes_per_s"] =
        benchmark::Counter(double(kRows) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FpingC1_200)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    // Both variables are set before QApplication is constructed, so the offscreen platform is used
    // and the form can be shown without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VOLTARI_NO_WEBENGINE", "1");
    // QApplication exists before benchmark::Initialize, because Window builds widgets.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
