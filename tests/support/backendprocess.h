#pragma once

// Runs the reference back end as a child process on two free loopback ports, with its
// line servers on one free port, for tests that drive real HTTP exchanges and dials. The child is
// ended in the destructor (SIGTERM, then SIGKILL) and also dies with the test process if that
// crashes.

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <optional>

#include <sys/types.h>

namespace voltari::test {

class BackendProcess {
public:
    BackendProcess();
    ~BackendProcess();
    BackendProcess(const BackendProcess &) = delete;
    BackendProcess &operator=(const BackendProcess &) = delete;

    // Where the child's request log (its stderr) goes; by default the test's own stderr.
    void setLogFile(const QString &path) { m_logFile = path; }

    // Starts the built voltari-backend with the fixture and waits (10 s by default) for it
    // to name its ports. On failure returns false with a reason in error.
    bool start(const QString &fixturePath, QString *error = nullptr, int startTimeoutMs = 10000);
    // SIGTERM, a grace period, then SIGKILL. Returns the exit status of waitpid
    // (-1 when nothing was running).
    int stop();

    bool isRunning() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    int checkPort() const { return m_checkPort; }
    int fallbackPort() const { return m_fallbackPort; }
    // The line servers' port; 0 when the fixture has no line on 127.0.0.0/8.
    int linePort() const { return m_linePort; }
    // "127.0.0.1:port"
    QString checkHost() const;
    QString fallbackHost() const;

    // port: "check", "fallback" or "both"; path: exact request path or "*";
    // mode: none, down, slow, empty, body or status500.
    bool setFault(const QString &port, const QString &path, const QString &mode, int delayMs = 0,
                  const QString &body = QString());
    // server: a line server address or "*"; mode: none, refuse, silent, close, drop or
    // slow. delayMs: before every set-up step; afterMs: drop's time from link up to the cut.
    bool setLineFault(const QString &server, const QString &mode, int delayMs = 0, int afterMs = 0);
    // Clears faults (line faults included), the line login record, and reloads the fixture.
    bool reset();

    struct LineLogin {
        QString server;
        QString user; // the name the dialler sent; passwords are never recorded
        bool accepted = false;
    };
    struct LineReport {
        QMap<QString, int> live; // open connections per line server (none: absent)
        QList<LineLogin> logins; // oldest first
    };
    // What the line servers saw; nothing when the back end cannot be asked.
    std::optional<LineReport> lineReport() const;
    // Open connections on one line server, -1 when the back end cannot be asked.
    int liveLineConnections(const QString &server) const;

    // Changes an account while the back end runs; state: normal, expired, used-up or error.
    bool setAccountState(const QString &name, const QString &state);
    // Live sessions the account may have at once (0: no limit).
    bool setAccountMaxSessions(const QString &name, int maxSessions);

    struct StatusReport {
        QList<QPair<QString, QString>> fields; // in the order they came
        QString reply;
        QString value(const QString &name) const;
    };
    struct StatusRecord {
        QList<StatusReport> reports;  // oldest first
        QMap<QString, int> sessions;  // live sessions per account (none: absent)
    };
    // The status reports received since the start or the last reset.
    std::optional<StatusRecord> statusRecord() const;

private:
    bool control(const char *path, const QString &form);
    std::optional<QJsonObject> controlJson(const char *path) const;

    QString m_logFile;
    pid_t m_pid = -1;
    int m_checkPort = 0;
    int m_fallbackPort = 0;
    int m_linePort = 0;
};

} // namespace voltari::test
