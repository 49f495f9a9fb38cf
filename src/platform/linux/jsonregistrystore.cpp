/*
 * Keeps a registry-like tree of keys and values for a user hive and a machine hive, each stored as
 * a JSON file that the registrytree helpers encode and decode. Every public call takes m_mutex,
 * and hive() then refreshes that hive from disk, because another store may have written the file,
 * before the tree is read or changed. Changes go through Hive::update, which edits a copy and
 * saves it with QSaveFile; the held tree is replaced only after the file is committed. A file that
 * cannot be read or decoded is renamed aside and the hive starts empty; if it cannot be renamed,
 * writes are refused.
 */
#include "platform/linux/jsonregistrystore.h"

#include "platform/linux/posixfiles.h"
#include "platform/linux/registrytree.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace voltari {
namespace {

// Preferences are small; anything bigger is not ours.
constexpr qint64 kMaxHiveBytes = qint64(16) * 1024 * 1024;
// A file changed within this window of our last look may carry the same stamp as the version
// we hold (coarse timestamps, reused inodes), so its bytes are compared as well.
constexpr qint64 kRacyWindowNs = 2'000'000'000;

// What stat reports about the hive file; stamps compare field by field with error included, so a
// file that stays missing with the same errno counts as unchanged.
struct FileStamp {
    int error = 0; // errno of stat, 0 when it succeeded
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;

    bool operator==(const FileStamp &) const = default;
};

// E.g. tv_sec 2 and tv_nsec 5 give 2000000005.
qint64 toNs(const timespec &ts)
{
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// On a failed stat only error is set and every other field stays zero.
FileStamp stampOf(const QString &path)
{
    FileStamp stamp;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        stamp.error = errno;
        return stamp;
    }
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.mtimeNs = toNs(st.st_mtim);
    stamp.ctimeNs = toNs(st.st_ctim);
    return stamp;
}

// Realtime rather than steady, because it is compared with file mtimes, which come from the same
// clock.
qint64 wallClockNs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return toNs(ts);
}

// Renames without ever replacing an existing file; falls back to a checked rename where the
// file system cannot promise that.
bool renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // With RENAME_NOREPLACE the call fails with EEXIST when the target exists instead of
    // overwriting it.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(),
                    RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL or ENOSYS means the file system or kernel lacks the flag; any other error, EEXIST
    // included, is final.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    struct stat st {};
    if (::lstat(target.constData(), &st) == 0) {
        // EEXIST makes keepAside try the next name, just as after renameat2 reports it.
        errno = EEXIST;
        return false;
    }
    return ::rename(source.constData(), target.constData()) == 0;
}

// Every failure of the store surfaces as RegistryError; a caller's lock_guard releases m_mutex as
// the exception unwinds.
[[noreturn]] void fail(const QString &what)
{
    throw RegistryError(what.toStdString());
}

// Throws instead of returning null, so a write to a key that does not exist fails rather than
// creating it.
RegistryKeyNode &existingKey(RegistryKeyNode &root, const QString &key)
{
    RegistryKeyNode *node = findKey(root, splitKeyPath(key));
    if (!node)
        fail(QStringLiteral("registry key not found: ") + key);
    return *node;
}

// Throws for a missing key, a missing value, or a value of another type, so readString on a DWord
// value fails.
const RegistryValue &existingValue(const RegistryKeyNode &root, const QString &key,
                                   const QString &name, RegistryValueType type)
{
    const RegistryKeyNode *node = findKey(root, splitKeyPath(key));
    const RegistryValue *value = node ? node->value(name) : nullptr;
    if (!value)
        fail(QStringLiteral("registry value not found: ") + key + QLatin1Char('\\') + name);
    if (value->type != type)
        fail(QStringLiteral("registry value of another type: ") + key + QLatin1Char('\\') + name);
    return *value;
}

// Sets the value, replacing one of another type like the registry does; true when it changed.
bool setValue(RegistryKeyNode &key, const RegistryValue &wanted)
{
    RegistryValue *value = key.value(wanted.name);
    if (!value) {
        key.values.push_back(wanted);
        return true;
    }
    // Unchanged content returns false, so update() skips the save and the file is not rewritten.
    if (value->type == wanted.type && value->text == wanted.text && value->number == wanted.number)
        return false;
    // A write that value() matched keeps the name already stored.
    const QString storedName = value->name;
    *value = wanted;
    value->name = storedName;
    return true;
}

} // namespace

// One hive file and the tree last read from or written to it.
struct JsonRegistryStore::Hive {
    QString dir;
    QString path;
    // Chooses a 0700 folder and 0600 file instead of 0755 and 0644.
    bool privateToUser = false;

    RegistryKeyNode root;
    // False until the first refresh or save, which forces the first refresh to read the file.
    bool loaded = false;
    FileStamp stamp;
    FileReadResult state = FileReadResult::Missing;
    // The bytes last read or written; a fresh read equal to them means no reparse is needed.
    QByteArray raw;
    // Wall time of the last read or save, compared against file mtimes for the racy window.
    qint64 checkedAtNs = 0;
    // The file could not be used nor moved aside: writing would destroy it.
    bool refusesWrites = false;
    // Names the unusable file was kept under, until the store reports them.
    QStringList setAside;

    Hive(QString folder, const QString &fileName, bool userHive)
        : dir(std::move(folder)), path(dir + QLatin1Char('/') + fileName), privateToUser(userHive)
    {
    }

    // Brings the tree up to date with the file; another store may have written it.
    void refresh()
    {
        const FileStamp current = stampOf(path);
        // E.g. last look at 10 s and file mtime 9 s: 9 + 2 > 10, so the bytes are read and
        // compared even with an equal stamp; an mtime of 7 s would be trusted.
        const bool racy = current.error == 0 && current.mtimeNs + kRacyWindowNs > checkedAtNs;
        if (loaded && current == stamp && !racy)
            return;
        QByteArray bytes;
        const FileReadResult result = readWholeFile(path, kMaxHiveBytes, &bytes);
        const qint64 readAt = wallClockNs();
        // Same result and same bytes: only the stamp and check time move, and the tree and
        // set-aside state stay.
        const bool sameAsHeld = loaded && result == state && bytes == raw;
        stamp = current;
        checkedAtNs = readAt;
        if (sameAsHeld)
            return;
        loaded = true;
        state = result;
        raw = bytes;
        // Any result other than Read leaves this empty tree.
        root = RegistryKeyNode{};
        // Cleared for each new version of the file; keepAside sets it again only if this version
        // cannot be moved either.
        refusesWrites = false;
        // Reported once per version of the file: reads only get here when it changed.
        if (result == FileReadResult::Failed) {
            keepAside("unreadable");
        } else if (result == FileReadResult::Read) {
            if (std::optional<RegistryKeyNode> parsed = decodeHive(bytes))
                root = std::move(*parsed);
            else
                keepAside("damaged");
        }
    }

    // A file we cannot use may still be the user's only copy of their settings: it keeps its
    // bytes under a name that says when and why, and the hive starts empty.
    void keepAside(const char *why)
    {
        // E.g. user.json.damaged- followed by the UTC time, then the same name with -2 up to -100
        // when earlier names exist.
        const QString base = path + QLatin1Char('.') + QLatin1String(why) + QLatin1Char('-') +
                             QDateTime::currentDateTimeUtc().toString(
                                 QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
        for (int n = 1; n <= 100; ++n) {
            const QString target = n == 1 ? base : base + QLatin1Char('-') + QString::number(n);
            if (renameNoReplace(path, target)) {
                qWarning("registry hive %s is %s; kept as %s, starting with an empty hive",
                         qUtf8Printable(path), why, qUtf8Printable(target));
                setAside.append(target);
                // The stamp of the now missing path, so the next refresh sees no change and sets
                // nothing aside again.
                stamp = stampOf(path);
                state = FileReadResult::Missing;
                raw.clear();
                return;
            }
            // Only a name clash is worth another try; any other rename error gives up at once.
            if (errno != EEXIST)
                break;
        }
        // Reads see the empty tree; save() refuses until a refresh finds a changed file.
        refusesWrites = true;
        qWarning("registry hive %s is %s and cannot be set aside; reading it as empty, "
                 "writing nothing",
                 qUtf8Printable(path), why);
    }

    // Applies change to a copy of the (refreshed) tree and saves it; the held tree changes only
    // when the file was written. Returns what change returned.
    template <typename Change> bool update(Change change)
    {
        // A throw inside change or save, or a change that reports nothing to do, leaves root
        // untouched.
        RegistryKeyNode next = root;
        if (!change(next))
            return false;
        save(next);
        return true;
    }

    void save(RegistryKeyNode &next)
    {
        if (refusesWrites)
            fail(QStringLiteral("the registry hive cannot be read and is not written over: ") +
                 path);
        const QByteArray bytes = encodeHive(next);
        // The folder is only created when something is first saved.
        if (!ensureDir(dir, privateToUser ? 0700 : 0755))
            fail(QStringLiteral("cannot create the registry folder ") + dir);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            fail(QStringLiteral("cannot write the registry hive: ") + file.errorString());
        // The mode is set on the temporary file before commit, so the renamed hive never appears
        // with other permissions.
        if (::fchmod(file.handle(), privateToUser ? 0600 : 0644) != 0 ||
            file.write(bytes) != bytes.size() || !file.commit()) {
            // Discards the temporary file; the hive file keeps its old content.
            file.cancelWriting();
            fail(QStringLiteral("cannot write the registry hive: ") + file.errorString());
        }
        root = std::move(next);
        raw = bytes;
        state = FileReadResult::Read;
        // Our own write is still inside the racy window, so the next refresh rereads it once,
        // finds it equal to raw, and keeps the tree.
        stamp = stampOf(path);
        checkedAtNs = wallClockNs();
        loaded = true;
    }
};

JsonRegistryStore::JsonRegistryStore(QString userHiveDir, QString machineHiveDir)
    : m_user(std::make_unique<Hive>(std::move(userHiveDir), QStringLiteral("user.json"), true)),
      m_machine(
          std::make_unique<Hive>(std::move(machineHiveDir), QStringLiteral("machine.json"), false))
{
}

JsonRegistryStore::~JsonRegistryStore() = default;

// The environment variable wins; otherwise the XDG config folder, or ~/.config when that is empty,
// with voltari appended.
QString JsonRegistryStore::userHiveDirFromEnvironment()
{
    QString user = qEnvironmentVariable("VOLTARI_USER_HIVE_DIR");
    if (user.isEmpty()) {
        QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        if (config.isEmpty())
            config = QDir::homePath() + QStringLiteral("/.config");
        user = config + QStringLiteral("/voltari");
    }
    return user;
}

std::unique_ptr<JsonRegistryStore> JsonRegistryStore::fromEnvironment()
{
    const QString user = userHiveDirFromEnvironment();
    QString machine = qEnvironmentVariable("VOLTARI_MACHINE_HIVE_DIR");
    if (machine.isEmpty())
        machine = chooseMachineHiveDir(QStringLiteral("/var/lib/voltari"), user);
    return std::make_unique<JsonRegistryStore>(user, machine);
}

// The system folder is used only when it exists or can be made and this process may write into and
// enter it; otherwise machine settings live under the user folder.
QString JsonRegistryStore::chooseMachineHiveDir(const QString &systemDir,
                                                const QString &userHiveDir)
{
    if (ensureDir(systemDir, 0755) &&
        ::access(QFile::encodeName(systemDir).constData(), W_OK | X_OK) == 0)
        return systemDir;
    return userHiveDir + QStringLiteral("/machine");
}

QString JsonRegistryStore::hiveFilePath(RegistryHive which) const
{
    // No refresh: only the path is needed.
    return (which == RegistryHive::CurrentUser ? m_user : m_machine)->path;
}

JsonRegistryStore::Hive &JsonRegistryStore::hive(RegistryHive which)
{
    Hive &h = which == RegistryHive::CurrentUser ? *m_user : *m_machine;
    h.refresh();
    return h;
}

QStringList JsonRegistryStore::takeSetAsideHives()
{
    std::lock_guard lock(m_mutex);
    QStringList names;
    // Refreshing first lets a damaged file be set aside and reported by this same call;
    // std::exchange empties each list so a name is reported once.
    for (Hive *h : {m_user.get(), m_machine.get()}) {
        h->refresh();
        names += std::exchange(h->setAside, {});
    }
    return names;
}

bool JsonRegistryStore::keyExists(RegistryHive which, const QString &key)
{
    std::lock_guard lock(m_mutex);
    return findKey(hive(which).root, splitKeyPath(key)) != nullptr;
}

void JsonRegistryStore::createKey(RegistryHive which, const QString &key)
{
    const QStringList parts = splitKeyPath(key);
    // Checked before the lock and before any change, so a path that is too deep creates no partial
    // key.
    if (parts.size() > kMaxRegistryKeyDepth)
        fail(QStringLiteral("registry key too deep: ") + key);
    std::lock_guard lock(m_mutex);
    hive(which).update([&](RegistryKeyNode &root) {
        // Stays false when every part exists, so update() saves nothing.
        bool created = false;
        RegistryKeyNode *node = &root;
        for (const QString &part : parts) {
            RegistryKeyNode *next = node->child(part);
            if (!next) {
                // E.g. parts A, B, C with only A present adds B, then C under it.
                node->children.push_back(RegistryKeyNode{part, {}, {}});
                next = &node->children.back();
                created = true;
            }
            node = next;
        }
        return created;
    });
}

bool JsonRegistryStore::deleteKey(RegistryHive which, const QString &key)
{
    QStringList parts = splitKeyPath(key);
    // An empty list of parts names the hive's root.
    if (parts.isEmpty())
        fail(QStringLiteral("the root key of a hive cannot be deleted"));
    const QString last = parts.takeLast();
    std::lock_guard lock(m_mutex);
    return hive(which).update([&](RegistryKeyNode &root) {
        RegistryKeyNode *parent = findKey(root, parts);
        // A missing parent or child returns false: nothing is saved and nothing is thrown.
        if (!parent)
            return false;
        auto &children = parent->children;
        const auto it = std::find_if(children.begin(), children.end(), [&](const auto &child) {
            return sameRegistryName(child.name, last);
        });
        if (it == children.end())
            return false;
        children.erase(it);
        return true;
    });
}

QStringList JsonRegistryStore::subKeys(RegistryHive which, const QString &key)
{
    std::lock_guard lock(m_mutex);
    const RegistryKeyNode &node = existingKey(hive(which).root, key);
    QStringList names;
    for (const RegistryKeyNode &child : node.children)
        names.append(child.name);
    // Case-insensitive order, e.g. alpha, Beta, gamma, whatever order they are stored in.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

bool JsonRegistryStore::valueExists(RegistryHive which, const QString &key, const QString &name)
{
    std::lock_guard lock(m_mutex);
    const RegistryKeyNode *node = findKey(hive(which).root, splitKeyPath(key));
    // Unlike the readers, a missing key gives false instead of throwing.
    return node && node->value(name);
}

QString JsonRegistryStore::readString(RegistryHive which, const QString &key, const QString &name)
{
    std::lock_guard lock(m_mutex);
    return existingValue(hive(which).root, key, name, RegistryValueType::String).text;
}

std::uint32_t JsonRegistryStore::readDWord(RegistryHive which, const QString &key,
                                           const QString &name)
{
    std::lock_guard lock(m_mutex);
    return existingValue(hive(which).root, key, name, RegistryValueType::DWord).number;
}

void JsonRegistryStore::writeString(RegistryHive which, const QString &key, const QString &name,
                                    const QString &value)
{
    std::lock_guard lock(m_mutex);
    hive(which).update([&](RegistryKeyNode &root) {
        // existingKey throws inside the change, so writing under a missing key fails and root
        // stays as it was.
        return setValue(existingKey(root, key), {name, RegistryValueType::String, value, 0});
    });
}

void JsonRegistryStore::writeDWord(RegistryHive which, const QString &key, const QString &name,
                                   std::uint32_t value)
{
    std::lock_guard lock(m_mutex);
    hive(which).update([&](RegistryKeyNode &root) {
        return setValue(existingKey(root, key), {name, RegistryValueType::DWord, {}, value});
    });
}

bool JsonRegistryStore::deleteValue(RegistryHive which, const QString &key, const QString &name)
{
    std::lock_guard lock(m_mutex);
    return hive(which).update([&](RegistryKeyNode &root) {
        RegistryKeyNode *node = findKey(root, splitKeyPath(key));
        if (!node)
            return false;
        auto &values = node->values;
        const auto it = std::find_if(values.begin(), values.end(),
                                     [&](const auto &v) { return sameRegistryName(v.name, name); });
        // A missing value returns false and nothing is saved.
        if (it == values.end())
            return false;
        values.erase(it);
        return true;
    });
}

} // namespace voltari
