/*
 * Scales waits by a factor read once from the environment and keeps a process-wide terminating
 * flag; Delay waits in a nested event loop and returns once that flag is set or quitting begins.
 */
#include "shell/delay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

namespace voltari {

namespace {
std::atomic<bool> g_terminating{false};

double readTimeScale()
{
    bool ok = false;
    const double v = qEnvironmentVariable("VOLTARI_TIME_SCALE").toDouble(&ok);
    // Unset, non-numeric, zero, negative, infinite or NaN values all give 1, so scaling never
    // stops time.
    return ok && v > 0 && std::isfinite(v) ? v : 1.0;
}
} // namespace

double TimeScale()
{
    static const double scale = readTimeScale();
    return scale;
}

int ScaledMs(int ms)
{
    if (ms <= 0)
        return ms;
    // Rounding up keeps any positive interval positive: 5 ms at scale 0.01 is 0.05, which becomes
    // 1; results at or past INT_MAX are clamped to it.
    const double scaled = std::ceil(ms * TimeScale());
    return scaled >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                             : int(scaled);
}

void MarkTerminating()
{
    g_terminating = true;
}

bool IsTerminating()
{
    return g_terminating || QCoreApplication::closingDown();
}

void Delay(unsigned ms)
{
    if (ms == 0 || IsTerminating())
        return;
    const qint64 wait = ScaledMs(int(std::min<unsigned>(ms, std::numeric_limits<int>::max())));
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application there is no loop to run, so the thread sleeps for the whole wait
    // without interruption.
    if (!app) {
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        return;
    }
    // A nested loop sleeps until the next event or the deadline; quitting the
    // application ends every running loop, which ends this one too.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    const QMetaObject::Connection quitting =
        QObject::connect(app, &QCoreApplication::aboutToQuit, &loop, [&loop] {
            MarkTerminating();
            loop.quit();
        });
    const QDeadlineTimer deadline(wait, Qt::PreciseTimer);
    while (!IsTerminating() && !deadline.hasExpired()) {
        // Re-armed on each pass with the remaining time, at least 1 ms, so a timer that fires
        // before the deadline leads to another wait rather than an early return.
        timer.start(int(std::max<qint64>(1, deadline.remainingTime())));
        loop.exec();
        if (timer.isActive()) {
            // Our timer did not end the loop: the application is exiting.
            MarkTerminating();
            break;
        }
    }
    QObject::disconnect(quitting);
}

} // namespace voltari
