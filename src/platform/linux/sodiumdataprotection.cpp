/*
 * Seals and opens byte strings with libsodium's secretbox under one per-user key. The key is
 * fetched lazily by ensureKey, under the mutex, on the first protect or unprotect. A failed fetch
 * is remembered in m_noKey, so later calls fail at once without asking the key sources again.
 * protect writes a version byte, a fresh random nonce and then the MAC with the ciphertext, and
 * unprotect reads that same layout back. The destructor wipes the key bytes.
 */
#include "platform/linux/sodiumdataprotection.h"

#include "platform/linux/keysources.h"

#include <QStandardPaths>

#include <sodium.h>

namespace voltari {
namespace {

constexpr char kVersion = 0x01;
constexpr qsizetype kHeaderSize = 1 + crypto_secretbox_NONCEBYTES;

bool sodiumReady()
{
    // The function-local static runs sodium_init once, thread-safely; a result of 0 (just
    // initialised) or 1 (already initialised) both count as ready, and only -1 fails.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

SodiumDataProtection::SodiumDataProtection(Options options) : m_options(std::move(options))
{
}

SodiumDataProtection::~SodiumDataProtection()
{
    // The key is zeroed before the array frees its buffer, so it does not linger in released
    // memory.
    if (!m_key.isEmpty())
        sodium_memzero(m_key.data(), size_t(m_key.size()));
}

SodiumDataProtection::Options SodiumDataProtection::defaultOptions()
{
    Options options;
    options.keyFilePath = qEnvironmentVariable("VOLTARI_KEY_FILE");
    // A key file named explicitly is meant to be the only key.
    options.trySecretService = options.keyFilePath.isEmpty();
    // Only when no override is given is the default path used, and the Secret Service is tried
    // first in that case too.
    if (options.keyFilePath.isEmpty())
        options.keyFilePath =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            QStringLiteral("/voltari/protection.key");
    return options;
}

bool SodiumDataProtection::ensureKey()
{
    // Callers hold m_mutex, so the key is fetched at most once even with concurrent callers.
    if (!m_key.isEmpty())
        return true;
    if (m_noKey || !sodiumReady())
        return false;
    m_key = obtainProtectionKey(m_options.keyFilePath, m_options.trySecretService);
    // An empty result is final for this instance: every later call returns false without another
    // try.
    m_noKey = m_key.isEmpty();
    return !m_noKey;
}

bool SodiumDataProtection::isProtectedForm(const QByteArray &bytes) const
{
    // The smallest valid input is 1 + 24 + 16 = 41 bytes, which opens to an empty plaintext.
    return bytes.size() >= kHeaderSize + qsizetype(crypto_secretbox_MACBYTES) &&
           bytes.at(0) == kVersion;
}

QByteArray SodiumDataProtection::protect(const QByteArray &plain)
{
    std::lock_guard lock(m_mutex);
    if (!ensureKey())
        return {};
    // For a 10-byte plaintext: 1 + 24 + 16 + 10 = 51 bytes.
    QByteArray out(kHeaderSize + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
    auto *bytes = reinterpret_cast<unsigned char *>(out.data());
    bytes[0] = kVersion;
    // A new random nonce per call makes two seals of the same plaintext differ.
    randombytes_buf(bytes + 1, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(bytes + kHeaderSize,
                          reinterpret_cast<const unsigned char *>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), bytes + 1,
                          reinterpret_cast<const unsigned char *>(m_key.constData()));
    return out;
}

std::optional<QByteArray> SodiumDataProtection::unprotect(const QByteArray &protectedBytes)
{
    // The shape check needs no key, so malformed input is refused without taking the lock or
    // fetching the key.
    if (!isProtectedForm(protectedBytes))
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    if (!ensureKey())
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const unsigned char *>(protectedBytes.constData());
    // For 51 bytes: sealedSize = 51 - 25 = 26, and the plaintext is 26 - 16 = 10 bytes.
    const qsizetype sealedSize = protectedBytes.size() - kHeaderSize;
    QByteArray plain(sealedSize - qsizetype(crypto_secretbox_MACBYTES), Qt::Uninitialized);
    // A non-zero result means the MAC did not verify (other key, altered bytes), and nothing of
    // the partly written plaintext is returned.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()),
                                   bytes + kHeaderSize, static_cast<unsigned long long>(sealedSize),
                                   bytes + 1,
                                   reinterpret_cast<const unsigned char *>(m_key.constData())) != 0)
        return std::nullopt;
    return plain;
}

} // namespace voltari
