// One client per preference folder: the lock and the address of the running client.
#include "envguard.h"
#include "platform/instancelock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace voltari {
namespace {

using namespace Qt::StringLiterals;
using State = InstanceLock::State;

TEST(InstanceLock, OneHolderPerFolder)
{
    QTemporaryDir dir;
    const QString hive = dir.filePath(u"user"_s);
    const QString other = dir.filePath(u"other"_s);
    {
        // The first lock creates the missing folder and holds it; a second lock on the same folder
        // from this same process is still refused.
        InstanceLock first(hive);
        EXPECT_EQ(first.state(), State::Held);
        EXPECT_TRUE(QDir(hive).exists()); // made when missing
        InstanceLock second(hive);
        EXPECT_EQ(second.state(), State::HeldElsewhere);
        InstanceLock elsewhere(other);
        EXPECT_EQ(elsewhere.state(), State::Held);
    }
    // Once the scope ends the locks are released, so the folder can be taken again.
    InstanceLock afterwards(hive);
    EXPECT_EQ(afterwards.state(), State::Held);
}

TEST(InstanceLock, AKilledHolderLeavesNothingBehind)
{
    QTemporaryDir dir;
    const QString hive = dir.filePath(u"user"_s);
    {
        // Used only to create the folder; the lock is released at once.
        InstanceLock make(hive);
    }
    // Another process takes the same kind of lock on the file, then dies without a word.
    QProcess holder;
    // flock(1) takes an exclusive lock on voltari.lock with no waiting; the test relies on
    // InstanceLock using that same file and lock kind.
    holder.start(u"flock"_s, {u"--no-fork"_s, u"--exclusive"_s, u"--nonblock"_s,
                              hive + u"/voltari.lock"_s, u"sleep"_s, u"60"_s});
    ASSERT_TRUE(holder.waitForStarted());
    bool seen = false;
    // Poll up to 200 times at 10 ms apart, since the flock process needs time before it holds the
    // lock.
    for (int i = 0; i < 200 && !seen; ++i) {
        seen = InstanceLock(hive).state() == State::HeldElsewhere;
        if (!seen)
            QThread::msleep(10);
    }
    ASSERT_TRUE(seen);
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished());
    // Killing the holder releases its flock lock with the process, so no stale file blocks the
    // next lock.
    EXPECT_EQ(InstanceLock(hive).state(), State::Held);
}

TEST(InstanceLock, AFolderThatCannotBeMadeEnforcesNothing)
{
    QTemporaryDir dir;
    QFile plain(dir.filePath(u"file"_s));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    // "file/user" cannot be created under a plain file, so the state is Unavailable rather than
    // Held.
    InstanceLock lock(dir.filePath(u"file/user"_s));
    EXPECT_EQ(lock.state(), State::Unavailable);
}

TEST(InstanceLock, ChannelFollowsTheFolder)
{
    QTemporaryDir runtime;
    test::EnvGuard env("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const QString a = InstanceLock::channelPath(u"/home/u/.config/voltari"_s);
    EXPECT_TRUE(a.startsWith(runtime.path() + u'/')) << a.toStdString();
    // Trailing slashes and ".." are normalised, so equivalent folders map to one channel.
    EXPECT_EQ(InstanceLock::channelPath(u"/home/u/.config/voltari/"_s), a);
    EXPECT_EQ(InstanceLock::channelPath(u"/home/u/.config/x/../voltari"_s), a);
    EXPECT_NE(InstanceLock::channelPath(u"/tmp/voltari-test/user"_s), a);
    // Short enough for a socket address, whatever the folder.
    EXPECT_LT(InstanceLock::channelPath(u"/"_s + QString(300, u'x')).toLocal8Bit().size(), 100);

    // Without XDG_RUNTIME_DIR the channel falls back to the system temporary folder.
    test::EnvGuard noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    const QString fallback = InstanceLock::channelPath(u"/home/u/.config/voltari"_s);
    EXPECT_TRUE(fallback.startsWith(QDir::tempPath() + u'/')) << fallback.toStdString();
    EXPECT_NE(InstanceLock::channelPath(u"/tmp/voltari-test/user"_s), fallback);
}

} // namespace
} // namespace voltari
