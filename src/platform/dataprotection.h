#pragma once

#include <QByteArray>

#include <optional>

namespace voltari {

// Per-user protection of a secret. The protected form is authenticated:
// unprotect gives nothing for bytes that were altered or protected for someone else.
class DataProtection {
public:
    virtual ~DataProtection() = default;

    // Empty on failure (no key could be obtained).
    virtual QByteArray protect(const QByteArray &plain) = 0;
    virtual std::optional<QByteArray> unprotect(const QByteArray &protectedBytes) = 0;
    // Whether the bytes have the shape protect() gives, whether or not they open now
    // (another key, a locked keyring): such bytes are never anything but a protected secret.
    virtual bool isProtectedForm(const QByteArray &bytes) const = 0;
};

} // namespace voltari
