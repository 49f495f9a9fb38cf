#pragma once

// DialUpService over pppd: PPTP through pptp as pppd's pty, plain L2TP (no IPsec) through
// a private xl2tpd that starts pppd. An entry is an options file in the client's runtime
// folder, the only place its password is written.

#include "platform/linux/linkdialup.h"
#include "platform/linux/pppfiles.h"
#include "platform/linux/pppoptions.h"

namespace voltari {

struct PppDialOptions {
    PppPrograms programs;
    QString runtimeFolder = PppFiles::defaultFolder();
};

class PppDialUp : public LinkDialUp {
public:
    explicit PppDialUp(PppDialOptions options);
    // Hangs up every link and removes every entry's file.
    ~PppDialUp() override;

    // The usual paths; VOLTARI_PPPD, VOLTARI_PPTP and VOLTARI_XL2TPD name others.
    static PppDialOptions optionsFromEnvironment();

    int readiness() override;

protected:
    int storeEntry(const DialEntry &entry) override;
    void entryDeleted(const QString &name) override;
    // One dial per entry: its hooks and files are the entry's own.
    int makeLink(const DialEntry &entry, quintptr handle, ProgressSink progress,
                 std::shared_ptr<DialLink> &link) override;

private:
    const PppDialOptions m_options;
    const PppFiles m_files;
};

// Whether this process may set up links and change routes (CAP_NET_ADMIN in effect).
bool MayAdministerNetwork();

} // namespace voltari
