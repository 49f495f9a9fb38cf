/*
 * Tests CheckProhibitIpSec on the ProhibitIpSec value under the RasMan parameters key of the
 * machine hive. A DWORD 1 that is already there gives Ready and is left alone. A missing value, a
 * 0 or a string "1" is replaced by the DWORD 1 and gives Prepared. The boolean argument decides
 * whether a missing key may be created.
 */
#include "dial/l2tpcheck.h"
#include "platform/linux/jsonregistrystore.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

namespace voltari {
namespace {

constexpr RegistryHive kMachine = RegistryHive::LocalMachine;
const QString kName = QStringLiteral("ProhibitIpSec");

TEST(L2tpCheck, WritesOneUnlessItIsAlreadyOne)
{
    test::TempRegistry registry;
    RegistryStore &store = *registry.store;
    store.createKey(kMachine, RasManParametersKey());

    EXPECT_EQ(CheckProhibitIpSec(store, true), L2tpCheck::Prepared);
    EXPECT_EQ(store.readDWord(kMachine, RasManParametersKey(), kName), 1u);
    EXPECT_EQ(CheckProhibitIpSec(store, true), L2tpCheck::Ready);

    // A DWORD 0 is not the wanted value, so the next check writes the 1 again and reports
    // Prepared.
    store.writeDWord(kMachine, RasManParametersKey(), kName, 0);
    EXPECT_EQ(CheckProhibitIpSec(store, true), L2tpCheck::Prepared);
    // A string "1" does not count as the DWORD 1: the check rewrites it, and the read below finds
    // a DWORD again.
    store.writeString(kMachine, RasManParametersKey(), kName, QStringLiteral("1"));
    EXPECT_EQ(CheckProhibitIpSec(store, true), L2tpCheck::Prepared);
    EXPECT_EQ(store.readDWord(kMachine, RasManParametersKey(), kName), 1u);
}

TEST(L2tpCheck, TheKeyBelongsToAnInstalledDialUpService)
{
    test::TempRegistry registry;
    // With false the check reports KeyUnavailable and leaves the key uncreated; with true it
    // creates the missing key itself and writes the value.
    EXPECT_EQ(CheckProhibitIpSec(*registry.store, false), L2tpCheck::KeyUnavailable);
    EXPECT_FALSE(registry.store->keyExists(kMachine, RasManParametersKey()));
    EXPECT_EQ(CheckProhibitIpSec(*registry.store, true), L2tpCheck::Prepared);
    EXPECT_TRUE(registry.store->keyExists(kMachine, RasManParametersKey()));
}

} // namespace
} // namespace voltari
