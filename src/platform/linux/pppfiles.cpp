/*
 * Maps each dial entry to paths under one private folder, and creates and removes those files.
 * Each entry name is hex-encoded into a base path. Adding ".options" gives pppd's options file,
 * and adding ".link" gives the per-dial folder that holds the ip-up and ip-down hooks and the
 * events file they append to. prepare() clears leftovers of both kinds. writeOptions and
 * makeLinkFolder each recreate their target from scratch. makeLinkFolder must run before
 * writeLinkFile, which places files inside the folder it made.
 */
#include "platform/linux/pppfiles.h"

#include "platform/linux/posixfiles.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace voltari {
namespace {

// prepare() matches on these suffixes, so every path this class builds can be swept after a killed
// client.
const QString kOptionsSuffix = QStringLiteral(".options");
const QString kLinkSuffix = QStringLiteral(".link");

} // namespace

PppFiles::PppFiles(QString folder) : m_folder(std::move(folder))
{
}

QString PppFiles::defaultFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A relative or empty XDG_RUNTIME_DIR is ignored, so the folder never depends on the working
    // directory.
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        return runtime + QStringLiteral("/voltari");
    // The fallback carries the numeric user id, e.g. "voltari-1000" for uid 1000, so users sharing
    // the temporary folder get separate folders.
    return QDir::tempPath() + QStringLiteral("/voltari-%1").arg(::getuid());
}

bool PppFiles::prepare() const
{
    if (!ensureDir(m_folder, 0700))
        return false;
    QDir dir(m_folder);
    // Only names ending in the class's suffixes are removed; anything else in the folder is kept.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (name.endsWith(kOptionsSuffix))
            dir.remove(name);
    }
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (name.endsWith(kLinkSuffix))
            QDir(dir.filePath(name)).removeRecursively();
    }
    return true;
}

QString PppFiles::base(const QString &entryName) const
{
    // Entry names are free text; hexadecimal keeps them safe as file names.
    return m_folder + u'/' + QString::fromLatin1(entryName.toUtf8().toHex());
}

QString PppFiles::optionsFile(const QString &entryName) const
{
    // For example, entry "Work" becomes "<folder>/576f726b.options", the hex of its UTF-8 bytes.
    return base(entryName) + kOptionsSuffix;
}

QString PppFiles::linkFolder(const QString &entryName) const
{
    return base(entryName) + kLinkSuffix;
}

PppHookPaths PppFiles::hooks(const QString &entryName) const
{
    const QString folder = linkFolder(entryName);
    return {folder + QStringLiteral("/ip-up"), folder + QStringLiteral("/ip-down")};
}

QString PppFiles::eventsFile(const QString &entryName) const
{
    return linkFolder(entryName) + QStringLiteral("/events");
}

bool PppFiles::writeOptions(const QString &entryName, const QByteArray &text) const
{
    if (!ensureDir(m_folder, 0700))
        return false;
    const QString path = optionsFile(entryName);
    ::unlink(QFile::encodeName(path).constData());
    return createNewFile(path, text, 0600);
}

void PppFiles::removeOptions(const QString &entryName) const
{
    ::unlink(QFile::encodeName(optionsFile(entryName)).constData());
}

bool PppFiles::makeLinkFolder(const QString &entryName) const
{
    const QString folder = linkFolder(entryName);
    const QString events = eventsFile(entryName);
    // The events path is single-quoted inside the hook script, so a folder holding a quote is
    // refused before anything is created.
    if (m_folder.contains(u'\'') || !ensureDir(m_folder, 0700))
        return false;
    // Whatever an earlier dial of this entry left is removed, so mkdir starts an empty folder; if
    // mkdir still fails, the dial is not prepared.
    QDir(folder).removeRecursively();
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0)
        return false;
    const PppHookPaths paths = hooks(entryName);
    const QByteArray script = PppHookScript(events);
    // Short-circuits at the first file not created, so a false result may leave a partly filled
    // folder for removeLinkFolder.
    return createNewFile(events, {}, 0600) && createNewFile(paths.ipUp, script, 0700) &&
           createNewFile(paths.ipDown, script, 0700);
}

bool PppFiles::writeLinkFile(const QString &entryName, const QString &fileName,
                             const QByteArray &text) const
{
    return createNewFile(linkFolder(entryName) + u'/' + fileName, text, 0600);
}

void PppFiles::removeLinkFolder(const QString &entryName) const
{
    QDir(linkFolder(entryName)).removeRecursively();
}

QByteArray PppHookScript(const QString &eventsFile)
{
    // pppd passes: interface, tty, speed, local address, remote address, ipparam.
    return "#!/bin/sh\n"
           "# Run by pppd when the link comes up or ends: tells the client.\n"
           "printf '%s %s %s %s\\n' \"${0##*/}\" \"$1\" \"$4\" \"$5\" >> '" +
           QFile::encodeName(eventsFile) + "'\n";
}

} // namespace voltari
