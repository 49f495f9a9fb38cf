// Where the password key comes from when the session has a bus: a private dbus-daemon of the
// test's own, with no Secret Service on it, or with one that never answers or refuses.
#include "envguard.h"
#include "support/privatebus.h"
#include "platform/linux/sodiumdataprotection.h"

#include <QFile>
#include <QTemporaryDir>

#include <gio/gio.h>
#include <gtest/gtest.h>


#include <memory>

namespace voltari {
namespace {

// A session bus for the whole suite: the process keeps its first session bus connection.
using test::PrivateBus;

// Holds the Secret Service's name on the bus. Silent: calls to it are never answered.
// Otherwise they get the bus library's error for objects nobody serves.
class NameHolder {
public:
    NameHolder(const QByteArray &address, bool silent)
    {
        GError *error = nullptr;
        m_connection = g_dbus_connection_new_for_address_sync(
            address.constData(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (!m_connection) {
            g_error_free(error);
            return;
        }
        if (silent)
            g_dbus_connection_add_filter(m_connection, &NameHolder::dropCalls, nullptr, nullptr);
        GVariant *reply = g_dbus_connection_call_sync(
            m_connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", "org.freedesktop.secrets", 4u),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
        if (!reply) {
            g_error_free(error);
            return;
        }
        guint32 result = 0;
        g_variant_get(reply, "(u)", &result);
        g_variant_unref(reply);
        m_owns = result == 1; // primary owner
    }
    ~NameHolder()
    {
        if (m_connection) {
            g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
            g_object_unref(m_connection);
        }
    }
    bool owns() const { return m_owns; }

private:
    static GDBusMessage *dropCalls(GDBusConnection *, GDBusMessage *message, gboolean incoming,
                                   gpointer)
    {
        if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
            g_object_unref(message);
            return nullptr;
        }
        return message;
    }

    GDBusConnection *m_connection = nullptr;
    bool m_owns = false;
};

class SecretServiceKey : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_bus = new PrivateBus;
        s_env = new test::EnvGuard("DBUS_SESSION_BUS_ADDRESS", s_bus->address());
    }
    static void TearDownTestSuite()
    {
        delete s_env;
        delete s_bus;
    }
    void SetUp() override
    {
        if (s_bus->address().isEmpty())
            GTEST_SKIP() << "no dbus-daemon";
    }

    QString keyFile() const { return m_dir.filePath(QStringLiteral("keys/protection.key")); }
    SodiumDataProtection protection() const { return SodiumDataProtection({keyFile(), true}); }

    static inline PrivateBus *s_bus = nullptr;
    static inline test::EnvGuard *s_env = nullptr;
    QTemporaryDir m_dir;
};

TEST_F(SecretServiceKey, ABusWithoutTheServiceMeansTheKeyFile)
{
    SodiumDataProtection p = protection();
    const QByteArray sealed = p.protect("secret");
    ASSERT_FALSE(sealed.isEmpty());
    EXPECT_TRUE(QFile::exists(keyFile()));
    EXPECT_EQ(protection().unprotect(sealed), QByteArray("secret"));
}

// A service that is there but does not answer (a locked keyring waiting for its prompt, a
// hung daemon) or refuses: a key file made now would compete with the service's key.
TEST_F(SecretServiceKey, AServiceThatIsThereButGivesNoKeyMakesNoKeyFile)
{
    for (bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "refusing");
        NameHolder service(s_bus->address(), silent);
        ASSERT_TRUE(service.owns());
        SodiumDataProtection p = protection();
        EXPECT_TRUE(p.protect("secret").isEmpty());
        EXPECT_FALSE(QFile::exists(keyFile()));
        // The instance does not wait for the service a second time.
        EXPECT_TRUE(p.protect("secret").isEmpty());
    }
}

TEST_F(SecretServiceKey, AKeyFileOfAnEarlierSessionIsNotUsedWhileTheServiceHangs)
{
    // Made while the session had no service: it opens older secrets once the service answers
    // that it has no key, but not while the service cannot be asked.
    const QByteArray older = protection().protect("older");
    ASSERT_FALSE(older.isEmpty());
    NameHolder service(s_bus->address(), true);
    ASSERT_TRUE(service.owns());
    SodiumDataProtection p = protection();
    EXPECT_FALSE(p.unprotect(older).has_value());
    EXPECT_TRUE(p.protect("newer").isEmpty());
}

} // namespace
} // namespace voltari
