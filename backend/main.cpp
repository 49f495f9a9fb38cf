// voltari-backend: the reference back end for development, demos and tests.
//   voltari-backend --fixture FILE [--check-port N] [--fallback-port N] [--line-port N]
// Listens on 127.0.0.1 only, and its line servers on the fixture's lines on 127.0.0.0/8;
// port 0 picks a free port. Once everything listens it prints one line naming the ports,
// so a test can read where to connect.
#include "backend/backend.h"
#include "backend/faults.h"
#include "backend/fixture.h"
#include "backend/httpfront.h"
#include "backend/lineserver.h"
#include "buildsettings.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <pthread.h>
#include <string>
#include <thread>

using namespace voltari::backend;

namespace {

const char *const kAddress = "127.0.0.1";

struct Options {
    QString fixture;
    int checkPort = 8000;
    int fallbackPort = 7000;
    int linePort = voltari::build::kLinePort;
};

int usage(const char *message)
{
    std::fprintf(stderr,
                 "voltari-backend: %s\n"
                 "usage: voltari-backend --fixture FILE [--check-port N] [--fallback-port N]"
                 " [--line-port N]\n",
                 message);
    return 2;
}

std::optional<int> parsePort(const char *text)
{
    bool ok = false;
    const int port = QString::fromLocal8Bit(text).toInt(&ok);
    if (!ok || port < 0 || port > 65535)
        return std::nullopt;
    return port;
}

// The bound port, or -1.
int bind(httplib::Server &server, int port)
{
    if (port == 0)
        return server.bind_to_any_port(kAddress);
    return server.bind_to_port(kAddress, port) ? port : -1;
}

QString hostOf(int port)
{
    return QStringLiteral("%1:%2").arg(QLatin1String(kAddress)).arg(port);
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return usage(("missing value after " + arg).c_str());
        const char *value = argv[++i];
        if (arg == "--fixture") {
            options.fixture = QString::fromLocal8Bit(value);
        } else if (arg == "--check-port" || arg == "--fallback-port" || arg == "--line-port") {
            const auto port = parsePort(value);
            if (!port)
                return usage("a port is a number from 0 to 65535");
            int &target = arg == "--check-port"      ? options.checkPort
                          : arg == "--fallback-port" ? options.fallbackPort
                                                     : options.linePort;
            target = *port;
        } else {
            return usage(("unknown option " + arg).c_str());
        }
    }
    if (options.fixture.isEmpty())
        return usage("--fixture is required");

    // A peer that hangs up must not end the process; SIGTERM and SIGINT are taken by
    // sigwait below, so every thread started from here on has them blocked.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    Backend backend;
    FaultTable faults;
    QString checkHost, fallbackHost;
    const auto load = [&]() -> QString {
        QString error;
        auto fixture = LoadFixture(options.fixture, checkHost, fallbackHost, &error);
        if (!fixture)
            return error;
        backend.reset(std::move(*fixture));
        return {};
    };
    LineServers lines(backend);
    HttpFront check(backend, faults, lines, PortRole::Check, load);
    HttpFront fallback(backend, faults, lines, PortRole::Fallback, load);

    const int checkPort = bind(check.server(), options.checkPort);
    const int fallbackPort = bind(fallback.server(), options.fallbackPort);
    if (checkPort < 0 || fallbackPort < 0) {
        std::fprintf(stderr, "voltari-backend: cannot listen on %s (check %d, fallback %d)\n",
                     kAddress, options.checkPort, options.fallbackPort);
        return 1;
    }
    checkHost = hostOf(checkPort);
    fallbackHost = hostOf(fallbackPort);
    if (const QString error = load(); !error.isEmpty()) {
        std::fprintf(stderr, "voltari-backend: fixture: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    if (QString error; !lines.listen(backend.lineServerAddresses(LineServers::kMaxServers),
                                     options.linePort, &error)) {
        std::fprintf(stderr, "voltari-backend: line servers: %s\n",
                     error.toLocal8Bit().constData());
        return 1;
    }
    lines.start();

    std::thread checkThread([&] { check.server().listen_after_bind(); });
    std::thread fallbackThread([&] { fallback.server().listen_after_bind(); });
    // stop() only reaches a server whose accept loop has begun; wait for both so that
    // a signal arriving right after the announcement still ends the process.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(check.server().is_running() && fallback.server().is_running()) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string lineSuffix =
        lines.listening() ? " lines=" + std::to_string(lines.port()) : std::string();
    std::printf("voltari-backend listening check=%s fallback=%s%s\n",
                checkHost.toLatin1().constData(), fallbackHost.toLatin1().constData(),
                lineSuffix.c_str());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    std::fprintf(stderr, "voltari-backend: stopping on signal %d\n", signal);
    faults.shutDown();
    lines.stop();
    check.server().stop();
    fallback.server().stop();
    checkThread.join();
    fallbackThread.join();
    return 0;
}
