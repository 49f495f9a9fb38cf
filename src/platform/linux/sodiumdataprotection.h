#pragma once

#include "platform/dataprotection.h"

#include <QString>

#include <mutex>

namespace voltari {

// libsodium secretbox with a per-user key. The key comes from the Secret Service when a
// session bus answers; otherwise from a 0600 key file (created on first use).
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

private:
    bool ensureKey();

    Options m_options;
    std::mutex m_mutex;
    QByteArray m_key; // empty until obtained
};

} // namespace voltari
