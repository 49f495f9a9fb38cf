#pragma once

#include "netcfg/netnssandbox.h"
#include "platform/linux/netlinkiphelper.h"
#include "shell/pas_comm.h"

#include <gtest/gtest.h>

namespace voltari::test {

// Each test runs in its own network namespace with the sandbox's LAN. Base is the test
// class of GoogleTest to build on (a parameterised one for tests run over several seams).
template <typename Base> class SandboxTest : public Base {
protected:
    void SetUp() override
    {
        VOLTARI_REQUIRE_SANDBOX(sandbox);
        ResetSession();
    }
    void TearDown() override { ResetSession(); }

    // Lines of `after` that are not in `before`.
    static QStringList added(const QStringList &before, const QStringList &after)
    {
        QStringList lines;
        for (const QString &line : after) {
            if (!before.contains(line))
                lines.append(line);
        }
        return lines;
    }

    NetnsSandbox sandbox;
};

// The route table changed in process, over netlink.
class InNamespace : public SandboxTest<::testing::Test> {
protected:
    NetlinkIpHelper ip;
};

} // namespace voltari::test
