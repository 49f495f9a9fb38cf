#pragma once

// One client per user session. The first start holds the lock of the user's preference
// folder and listens on a local socket; a later start with the same folder asks it to
// bring its window forward and leaves before it touches anything (a second client's
// start-up would remove the routes the first one added).

#include "platform/instancelock.h"

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace voltari {

class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(const QString &userHiveDir, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the client of the folder, or when the lock cannot be made
    // at all (nothing to enforce with); the process then listens for later starts.
    bool isFirst() const { return m_first; }

    // For a later start: asks the running client to show its window. True when it
    // answered within the time.
    bool askRunningClientToShow(int timeoutMs = 3000);

Q_SIGNALS:
    // A later start asked for the window.
    void showRequested();

private:
    void listen();
    void serve(QLocalSocket *socket);

    InstanceLock m_lock;
    QString m_channel;
    bool m_first = false;
    QLocalServer *m_server = nullptr;
};

} // namespace voltari
