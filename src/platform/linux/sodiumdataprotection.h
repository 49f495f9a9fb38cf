#pragma once

#include "platform/dataprotection.h"

#include <QString>

#include <mutex>

namespace voltari {

// libsodium secretbox with a per-user key. The key comes from the Secret Service when the
// session has one; otherwise from a 0600 key file (created on first use). A Secret Service
// that is there but locked or silent gives no key at all (see obtainProtectionKey), and an
// instance that could not get a key does not try again: every try may wait for the service.
// Protected form: a one-byte version, the 24-byte nonce, then the sealed bytes.
class SodiumDataProtection final : public DataProtection {
public:
    struct Options {
        QString keyFilePath;
        bool trySecretService = true;
    };

    explicit SodiumDataProtection(Options options);
    ~SodiumDataProtection() override;

    // Key file under the XDG data folder ($XDG_DATA_HOME/voltari/protection.key);
    // VOLTARI_KEY_FILE overrides it.
    static Options defaultOptions();

    QByteArray protect(const QByteArray &plain) override;
    std::optional<QByteArray> unprotect(const QByteArray &protectedBytes) override;
    bool isProtectedForm(const QByteArray &bytes) const override;

private:
    bool ensureKey();

    Options m_options;
    std::mutex m_mutex;
    QByteArray m_key; // empty until obtained
    bool m_noKey = false; // obtaining it failed once
};

} // namespace voltari
