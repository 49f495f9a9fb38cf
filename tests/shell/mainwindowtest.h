#pragma once

// A logged-in session without the login window: the session record and the line catalogue
// are filled directly, the registry lives in a temporary folder, and the exit sequence
// leaves the test process running. Pages are placeholders that only record their address.

#include "netcfg/fakeiphelper.h"
#include "platform/linux/jsonregistrystore.h"
#include "platform/platform.h"
#include "platform/registrystore.h"
#include "service/linelist.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace voltari::test {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("VOLTARI_NO_WEBENGINE", "1");
        ResetSession();
        ASSERT_TRUE(m_dir.isValid());
        registry = std::make_shared<JsonRegistryStore>(m_dir.path() + QStringLiteral("/user"),
                                                       m_dir.path() + QStringLiteral("/machine"));
        ip = std::make_shared<FakeIpHelper>();
        m_previous = installPlatform({registry, nullptr, ip});
        Tfrmmain::setExitProcessOnClose(false);
        SessionState &s = Session();
        s.LoggedIn = true;
        s.UserName = QStringLiteral("demo");
        s.UserHash = QStringLiteral("0123456789abcdef0123456789abcdef");
        s.PassHash = QStringLiteral("fedcba9876543210fedcba9876543210");
        s.ServiceHost = QStringLiteral("127.0.0.1:8000");
        s.AppDir = m_dir.path() + QStringLiteral("/");
    }

    void TearDown() override
    {
        frm.reset();
        installPlatform(std::move(m_previous));
        Tfrmmain::setExitProcessOnClose(true);
        ResetSession();
    }

    static void loadCatalogue(const QString &ini) { LoadLineCatalogue(ini); }

    // Shows the window and runs the first-show work at once.
    Tfrmmain &openMain()
    {
        frm = std::make_unique<Tfrmmain>();
        frm->show();
        frm->mainshowTimer();
        return *frm;
    }

    void storePosition(const QString &name, const QString &value)
    {
        const QString key = QStringLiteral("SOFTWARE\\vpnclient");
        registry->createKey(RegistryHive::LocalMachine, key);
        registry->writeString(RegistryHive::LocalMachine, key, name, value);
    }

    std::optional<QString> storedPosition(const QString &name)
    {
        const QString key = QStringLiteral("SOFTWARE\\vpnclient");
        if (!registry->valueExists(RegistryHive::LocalMachine, key, name))
            return std::nullopt;
        return registry->readString(RegistryHive::LocalMachine, key, name);
    }

    std::shared_ptr<JsonRegistryStore> registry;
    std::shared_ptr<FakeIpHelper> ip;
    std::unique_ptr<Tfrmmain> frm;

private:
    QTemporaryDir m_dir;
    Platform m_previous;
};

} // namespace voltari::test
