#include "lines/batchprober.h"

#include "lines/linetreemodel.h"
#include "platform/icmpecho.h"
#include "platform/platform.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"

#include <QLabel>
#include <QRunnable>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <latch>

namespace voltari {

namespace {

std::atomic<int> g_liveFeeders{0};

// QThreadPool hands tasks over under its own lock, which ThreadSanitizer cannot see in an
// uninstrumented Qt: tell it about the hand-over.
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void *addr);
extern "C" void __tsan_release(void *addr);
void handedOver(void *addr)
{
    __tsan_release(addr);
}
void takenOver(void *addr)
{
    __tsan_acquire(addr);
}
#else
void handedOver(void *)
{
}
void takenOver(void *)
{
}
#endif

// Pool threads never expire, so a thread counts once for its prober.
void countWorkerThread(const BatchProber *prober, std::atomic<int> &threads)
{
    static thread_local const BatchProber *countedFor = nullptr;
    if (countedFor == prober)
        return;
    countedFor = prober;
    threads.fetch_add(1);
}

} // namespace

// MythreadData with its body: one echo for one row.
class ProbeTask : public QRunnable {
public:
    ProbeTask(BatchProber *prober, std::shared_ptr<IcmpEcho> echo, quint64 generation, int target,
              QString ip, std::stop_token stop)
        : m_prober(prober), m_echo(std::move(echo)), m_generation(generation), m_target(target),
          m_ip(std::move(ip)), m_stop(std::move(stop))
    {
        m_prober->m_queued.fetch_add(1);
    }

    // Discarded from the queue without running.
    ~ProbeTask() override
    {
        if (m_started)
            return;
        takenOver(this);
        m_prober->m_queued.fetch_sub(1);
    }

    void run() override
    {
        takenOver(this);
        m_started = true;
        m_prober->m_queued.fetch_sub(1);
        countWorkerThread(m_prober, m_prober->m_threads);
        tp1ProcessRequest();
        handedOver(m_prober); // the prober waits for its workers before it goes
    }

private:
    void tp1ProcessRequest()
    {
        EchoResult result{EchoStatus::NoSocket, 0};
        try {
            EchoRequest request = ProbeRequest(m_ip);
            request.stop = m_stop;
            if (m_echo)
                result = m_echo->echo(request);
        } catch (...) {
            return; // the row keeps its value
        }
        const SessionState &s = Session();
        if (!s.BatchProbeActive.load())
            return;
        m_prober->post({m_generation, m_target, ProbeOutcomeFor(result, s.LanguageCode.load())});
    }

    BatchProber *m_prober;
    std::shared_ptr<IcmpEcho> m_echo;
    quint64 m_generation;
    int m_target;
    QString m_ip;
    std::stop_token m_stop;
    bool m_started = false;
};

// Ten of these wait for each other, so they occupy ten distinct threads, which then stay.
class WarmUpTask : public QRunnable {
public:
    WarmUpTask(BatchProber *prober, std::shared_ptr<std::latch> gate)
        : m_prober(prober), m_gate(std::move(gate))
    {
    }

    void run() override
    {
        takenOver(this);
        countWorkerThread(m_prober, m_prober->m_threads);
        m_gate->arrive_and_wait();
        handedOver(m_prober);
    }

private:
    BatchProber *m_prober;
    std::shared_ptr<std::latch> m_gate;
};

BatchProber::BatchProber(Tfrmmain *window) : QObject(window), m_window(window)
{
    setObjectName(QStringLiteral("tp1"));
    tp1.setMaxThreadCount(kProbeWorkersMax);
    // Workers stay for the window's life, so the thread count only grows to 40.
    tp1.setExpiryTimeout(-1);
}

BatchProber::~BatchProber()
{
    stop();
    // Tasks still in flight post to this object: let them finish first.
    tp1.waitForDone();
    takenOver(this);
}

void BatchProber::post(ProbeEvent event)
{
    bool first = false;
    {
        const std::lock_guard lock(m_eventsMutex);
        first = m_events.empty();
        m_events.push_back(std::move(event));
    }
    // One wake-up for a burst of results; the GUI thread takes them all at once.
    if (first)
        QMetaObject::invokeMethod(this, "applyEvents", Qt::QueuedConnection);
}

void BatchProber::applyEvents()
{
    std::vector<ProbeEvent> events;
    {
        const std::lock_guard lock(m_eventsMutex);
        events.swap(m_events);
    }
    for (const ProbeEvent &e : events) {
        if (e.target == kPassEnd)
            passDone(e.generation);
        else
            deliver(e.generation, e.target, e.outcome);
    }
}

BatchProber *BatchProber::of(Tfrmmain *window)
{
    if (BatchProber *found = find(window))
        return found;
    return new BatchProber(window);
}

BatchProber *BatchProber::find(Tfrmmain *window)
{
    return window->findChild<BatchProber *>(QString(), Qt::FindDirectChildrenOnly);
}

bool BatchProber::feederRunning() const
{
    return m_feeder && m_feeder->isRunning();
}

int BatchProber::liveFeeders()
{
    return g_liveFeeders.load();
}

void BatchProber::keepMinimumWorkers()
{
    if (m_warmedUp)
        return;
    m_warmedUp = true;
    auto gate = std::make_shared<std::latch>(kProbeWorkersMin);
    for (int i = 0; i < kProbeWorkersMin; ++i) {
        auto *task = new WarmUpTask(this, gate);
        handedOver(task);
        tp1.start(task);
    }
}

void BatchProber::start()
{
    if (feederRunning())
        return;
    keepMinimumWorkers();
    ++m_generation;
    m_saidNoSocket = false;
    m_inFlight = std::stop_source();
    m_targets.clear();
    std::vector<QString> ips;
    const LineTreeModel *model = m_window->vt1Model;
    for (int r = 0; r < model->rowCount(); ++r) {
        m_targets.emplace_back(model->index(r, 0));
        ips.push_back(model->row(r).ip);
    }
    {
        const std::lock_guard lock(m_mutex);
        m_stopFeeder = false;
    }
    m_feeder = QThread::create([this, echo = platform().icmp, generation = m_generation,
                                ips = std::move(ips), pacing = m_pacingMs,
                                inFlight = m_inFlight.get_token()]() mutable {
        pingthreadExecute(std::move(echo), generation, std::move(ips), pacing,
                          std::move(inFlight));
    });
    m_feeder->setObjectName(QStringLiteral("pingthread"));
    g_liveFeeders.fetch_add(1); // until the body returns
    m_feeder->start();
}

void BatchProber::stop()
{
    ++m_generation;
    // Echoes in flight end now instead of holding their worker (and the window's close) for
    // the rest of their time-out.
    m_inFlight.request_stop();
    {
        const std::lock_guard lock(m_mutex);
        m_stopFeeder = true;
    }
    m_wake.notify_all();
    if (m_feeder) {
        m_feeder->wait();
        delete m_feeder;
        m_feeder = nullptr;
    }
    tp1.clear();
}

void BatchProber::pingthreadExecute(std::shared_ptr<IcmpEcho> echo, quint64 generation,
                                    std::vector<QString> targets, int pacingMs,
                                    std::stop_token inFlight)
{
    using Clock = std::chrono::steady_clock;
    const auto pacing = std::chrono::milliseconds(pacingMs);
    // Ticks on a fixed schedule, so a pass of n rows takes n x 50 ms and not a little more;
    // after a stall it goes on from now rather than catching up in a burst.
    Clock::time_point tick = Clock::now();
    std::size_t row = 0;
    std::unique_lock lock(m_mutex);
    while (Session().BatchProbeActive.load()) {
        tick = std::max(tick + pacing, Clock::now());
        if (m_wake.wait_until(lock, tick, [this] { return m_stopFeeder; }))
            break;
        if (targets.empty())
            continue;
        auto *task = new ProbeTask(this, echo, generation, int(row), targets[row], inFlight);
        handedOver(task);
        tp1.start(task);
        if (++row < targets.size())
            continue;
        row = 0;
        if (pacingMs == 0) {
            // Unpaced (benchmarks): let the pass drain before the next one.
            while (m_queued.load() > 0 && !m_stopFeeder)
                m_wake.wait_for(lock, std::chrono::milliseconds(1));
        }
        post({generation, kPassEnd, {}});
    }
    g_liveFeeders.fetch_sub(1);
}

void BatchProber::passDone(quint64 generation)
{
    if (generation != m_generation || !Session().BatchProbeActive.load())
        return;
    m_window->vt1Model->sortRows();
    m_window->UpdateProbeCounter();
    Q_EMIT passFinished();
}

void BatchProber::deliver(quint64 generation, int target, const ProbeOutcome &outcome)
{
    // A reply from before a pause, or for rows of an earlier load, changes nothing.
    if (generation != m_generation || !Session().BatchProbeActive.load())
        return;
    if (outcome.noSocket) {
        if (!m_saidNoSocket) {
            m_saidNoSocket = true;
            ShowNoIcmpNotice(m_window);
        }
        return;
    }
    if (!outcome.store || target < 0 || target >= int(m_targets.size()))
        return;
    const QPersistentModelIndex &index = m_targets[std::size_t(target)];
    if (!index.isValid())
        return;
    m_window->vt1Model->setDelay(index.row(), outcome.delay);
    if (outcome.lost)
        m_window->vt1Model->addLostTime(index.row());
    Q_EMIT rowProbed();
}

} // namespace voltari
