/*
 * Writes a session bus configuration into the temporary folder and starts dbus-daemon in the
 * foreground. The daemon prints its address to stdout, which goes into a pipe. The first line it
 * prints becomes address; any failure before that leaves address empty. The destructor sends
 * SIGTERM and reaps the daemon.
 */
#include "support/privatebus.h"

#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace voltari::test {

PrivateBus::PrivateBus()
{
    const QString config = m_dir.filePath(QStringLiteral("session.conf"));
    QFile file(config);
    // If the configuration cannot be written, no daemon is started and address stays empty.
    if (!file.open(QIODevice::WriteOnly))
        return;
    // No service folders: nothing on this bus can be started on demand.
    file.write("<busconfig><type>session</type><listen>unix:tmpdir=" +
               QFile::encodeName(m_dir.path()) +
               "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
               "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
               "<allow own=\"*\"/></policy></busconfig>");
    file.close();
    int out[2];
    // Close-on-exec on both ends: the dup2 copy becomes the daemon's stdout, and the originals
    // close when it execs.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return;
    const QByteArray configArg = "--config-file=" + QFile::encodeName(config);
    char *argv[] = {const_cast<char *>("dbus-daemon"), const_cast<char *>(configArg.data()),
                    const_cast<char *>("--nofork"), const_cast<char *>("--print-address=1"),
                    nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const int spawned = ::posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        m_pid = -1;
        ::close(out[0]);
        return;
    }
    char c = 0;
    // Reads one byte at a time up to the first newline, which is not kept.
    while (::read(out[0], &c, 1) == 1 && c != '\n')
        m_address.append(c);
    ::close(out[0]);
}

PrivateBus::~PrivateBus()
{
    // m_pid stays -1 when the configuration, pipe or spawn failed, so nothing is signalled.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
}

} // namespace voltari::test
