/*
 * Reads and stores the client's password protection key in the desktop Secret Service through
 * libsecret, under one schema with a single purpose attribute. The key travels base64-encoded as
 * the stored password. Each blocking call runs while a Deadline watches it from a second thread
 * and cancels it after five seconds, and classifyFailure() tells a missing service apart from a
 * service that failed.
 */
#include "platform/linux/keysources.h"

#include <libsecret/secret.h>
#include <sodium.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace voltari {
namespace {

// A keyring that is locked may prompt the user, and a bus without the service may try to
// start one; either must not hold the client up for long.
constexpr std::chrono::seconds kServiceTimeLimit{5};

const char kPurpose[] = "purpose";
const char kPurposeValue[] = "password-key";

const SecretSchema &keySchema()
{
    // Built once on first use; the unset attribute slots stay zeroed, which ends libsecret's
    // attribute list.
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.voltari.DataProtection";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0].name = kPurpose;
        s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return s;
    }();
    return schema;
}

// Cancels the call in progress when it takes longer than the limit.
class Deadline {
public:
    // The watch thread starts in the initializer list; m_watch is declared last, so the mutex,
    // flag and cancellable are all built before it runs.
    explicit Deadline(std::chrono::milliseconds limit)
        : m_cancellable(g_cancellable_new()), m_watch([this, limit] {
              std::unique_lock lock(m_mutex);
              // The predicate guards against spurious wakeups and against the destructor setting
              // m_finished before the wait begins; only a real time-out cancels.
              if (!m_done.wait_for(lock, limit, [this] { return m_finished; }))
                  g_cancellable_cancel(m_cancellable);
          })
    {
    }
    ~Deadline()
    {
        {
            std::lock_guard lock(m_mutex);
            // Setting the flag under the lock, then notifying and joining, ends the thread at once
            // when the call finished early, and the cancellable is released only after the thread
            // can no longer touch it.
            m_finished = true;
        }
        m_done.notify_one();
        m_watch.join();
        g_object_unref(m_cancellable);
    }
    Deadline(const Deadline &) = delete;
    Deadline &operator=(const Deadline &) = delete;

    GCancellable *cancellable() const { return m_cancellable; }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    GCancellable *m_cancellable;
    std::thread m_watch;
};

// No bus, or nothing on it that provides the service: the session has no Secret Service.
// A time-out, a locked keyring or a refusal mean a service that is there.
KeyLookup classifyFailure(const GError *error)
{
    if (error->domain == G_DBUS_ERROR) {
        switch (error->code) {
        case G_DBUS_ERROR_SERVICE_UNKNOWN:
        case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
        case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
        case G_DBUS_ERROR_SPAWN_FORK_FAILED:
        case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
        case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
        case G_DBUS_ERROR_SPAWN_FAILED:
        case G_DBUS_ERROR_SPAWN_SETUP_FAILED:
        case G_DBUS_ERROR_SPAWN_CONFIG_INVALID:
        case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
        case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
        case G_DBUS_ERROR_SPAWN_PERMISSIONS_INVALID:
        case G_DBUS_ERROR_SPAWN_FILE_INVALID:
        case G_DBUS_ERROR_SPAWN_NO_MEMORY:
            return KeyLookup::Unavailable;
        default:
            return KeyLookup::Failed;
        }
    }
    // The bus itself cannot be reached.
    if (error->domain == G_IO_ERROR && error->code != G_IO_ERROR_CANCELLED &&
        error->code != G_IO_ERROR_TIMED_OUT)
        return KeyLookup::Unavailable;
    return KeyLookup::Failed;
}

} // namespace

KeyLookup lookupSecretServiceKey(QByteArray *key)
{
    key->clear();
    GError *error = nullptr;
    gchar *found = nullptr;
    {
        Deadline deadline(kServiceTimeLimit);
        found = secret_password_lookup_sync(&keySchema(), deadline.cancellable(), &error, kPurpose,
                                            kPurposeValue, nullptr);
    }
    if (error) {
        const KeyLookup failure = classifyFailure(error);
        g_error_free(error);
        return failure;
    }
    // No error and no password means the service answered but holds no key.
    if (!found)
        return KeyLookup::Absent;
    const auto decoded = QByteArray::fromBase64Encoding(
        QByteArray::fromRawData(found, qstrlen(found)), QByteArray::AbortOnBase64DecodingErrors);
    secret_password_free(found);
    if (!decoded || decoded.decoded.size() != kProtectionKeySize)
        return KeyLookup::Failed;
    *key = decoded.decoded;
    return KeyLookup::Found;
}

bool storeSecretServiceKey(const QByteArray &key)
{
    QByteArray encoded = key.toBase64();
    GError *error = nullptr;
    gboolean stored = FALSE;
    {
        Deadline deadline(kServiceTimeLimit);
        stored = secret_password_store_sync(
            &keySchema(), SECRET_COLLECTION_DEFAULT, "Voltari password protection key",
            encoded.constData(), deadline.cancellable(), &error, kPurpose, kPurposeValue, nullptr);
    }
    // The base64 copy of the key is wiped once the call has returned, whatever its outcome.
    sodium_memzero(encoded.data(), size_t(encoded.size()));
    if (error) {
        g_error_free(error);
        return false;
    }
    // Counts as stored only when libsecret reports success and no error.
    return stored == TRUE;
}

} // namespace voltari
