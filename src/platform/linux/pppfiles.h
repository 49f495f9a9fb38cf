#pragma once

// The dialler's files in the client's runtime folder (0700): one options file per entry
// (0600, the only place the password is written) and one folder per running dial with the
// hooks pppd runs and the events they append.

#include "platform/linux/pppoptions.h"

#include <QString>

namespace voltari {

class PppFiles {
public:
    explicit PppFiles(QString folder);

    // The runtime folder of the client: $XDG_RUNTIME_DIR/voltari, else one in the temporary
    // folder named for the user.
    static QString defaultFolder();

    const QString &folder() const { return m_folder; }
    // Makes the folder and removes what a client that was killed left there.
    bool prepare() const;

    QString optionsFile(const QString &entryName) const;
    QString linkFolder(const QString &entryName) const;
    PppHookPaths hooks(const QString &entryName) const;
    QString eventsFile(const QString &entryName) const;

    // Writes the entry's options afresh (never into an existing file).
    bool writeOptions(const QString &entryName, const QByteArray &text) const;
    void removeOptions(const QString &entryName) const;

    // The dial's folder with its two hooks and an empty events file.
    bool makeLinkFolder(const QString &entryName) const;
    // Writes a private file of the dial's folder (configuration of a helper).
    bool writeLinkFile(const QString &entryName, const QString &fileName,
                       const QByteArray &text) const;
    void removeLinkFolder(const QString &entryName) const;

private:
    QString base(const QString &entryName) const;

    QString m_folder;
};

// The hook: one line "ip-up|ip-down <interface> <local> <remote>" appended to the events
// file. The path is single-quoted for the shell, so it must not hold a quote.
QByteArray PppHookScript(const QString &eventsFile);

} // namespace voltari
