#pragma once

// A logged-in main window in a network namespace of its own, with the reference back end
// and its line servers inside it: dials add real routes to the namespace's table only.

#include "netcfg/netnssandbox.h"
#include "platform/envguard.h"
#include "platform/platform.h"
#include "support/backendprocess.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace voltari {
class DialUpService;
class JsonRegistryStore;
class Tfrmmain;
} // namespace voltari

namespace voltari::test {

class DialGuiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Logs in through the login window (language box index: 0 Simplified, 1 English,
    // 2 Traditional) and runs the first-show work.
    Tfrmmain &login(int languageIndex = 1);
    // Focuses the line's row of vt1 and picks it the way a click does.
    void chooseLine(const QString &name);
    // Presses a button the way a user does.
    void press(QWidget *button);
    static bool waitFor(const std::function<bool()> &condition, int timeoutMs = 8000);
    // Lines of the namespace's main table that were not there after the login.
    QStringList addedRoutes();
    // The user name the line server last saw on a server, or "" when none.
    QString lastLineUser(const QString &server) const;

    NetnsSandbox sandbox;
    BackendProcess backend;
    QTemporaryDir dir;
    std::shared_ptr<JsonRegistryStore> registry;
    std::shared_ptr<DialUpService> dialup;
    std::unique_ptr<Tfrmmain> frm;

private:
    Platform m_previous;
    bool m_installed = false;
    QStringList m_baseRoutes;
    std::vector<std::unique_ptr<EnvGuard>> m_env;
};

} // namespace voltari::test
