/*
 * Tests reading stored line positions from a temporary registry store. OpenLinePositions runs
 * first and creates the key; ReadLinePosition then reads the Area or Line value under it. Numeric
 * text gives its value, with a negative number read as zero, and text that is not a number throws
 * PositionError. A value that is missing, or stored as a DWORD rather than a string, reads as
 * zero.
 */
#include "lines/linepositions.h"
#include "platform/registrystore.h"
#include "support/testenv.h"

#include "platform/linux/jsonregistrystore.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

// The LocalMachine key that OpenLinePositions creates, and under which the Area value is written
// as AREACombobox2.
const QString kKey = u"SOFTWARE\\vpnclient"_s;

TEST(LinePositions, MissingKeyIsCreatedAndReadsZero)
{
    test::TempRegistry registry;
    OpenLinePositions(*registry.store);
    EXPECT_TRUE(registry.store->keyExists(RegistryHive::LocalMachine, kKey));
    EXPECT_EQ(ReadLinePosition(*registry.store, StoredPosition::Area), 0);
    EXPECT_EQ(ReadLinePosition(*registry.store, StoredPosition::Line), 0);
}

TEST(LinePositions, StoredValues)
{
    struct Case {
        QString stored;
        std::optional<int> expected; // none: not a number
    };
    // "-1" reads as 0, so a negative number is raised to zero rather than refused; only "abc" and
    // the empty text throw.
    const Case cases[] = {
        {u"3"_s, 3},           {u"0"_s, 0}, {u"-1"_s, 0}, {u"17"_s, 17}, {u"abc"_s, std::nullopt},
        {u""_s, std::nullopt},
    };
    for (const Case &c : cases) {
        // Each case gets its own registry, so a value written by one case cannot reach the next.
        test::TempRegistry registry;
        OpenLinePositions(*registry.store);
        registry.store->writeString(RegistryHive::LocalMachine, kKey, u"AREACombobox2"_s, c.stored);
        if (c.expected) {
            EXPECT_EQ(ReadLinePosition(*registry.store, StoredPosition::Area), *c.expected)
                << c.stored.toStdString();
        } else {
            EXPECT_THROW(ReadLinePosition(*registry.store, StoredPosition::Area), PositionError)
                << c.stored.toStdString();
        }
        // Only the Area value was written, so Line keeps reading zero whatever Area holds.
        EXPECT_EQ(ReadLinePosition(*registry.store, StoredPosition::Line), 0);
    }
}

TEST(LinePositions, ValueOfTheWrongTypeReadsZero)
{
    test::TempRegistry registry;
    OpenLinePositions(*registry.store);
    // IPCombobox2 holds the number 4 as a DWORD, yet Line reads 0 rather than 4.
    registry.store->writeDWord(RegistryHive::LocalMachine, kKey, u"IPCombobox2"_s, 4);
    EXPECT_EQ(ReadLinePosition(*registry.store, StoredPosition::Line), 0);
}

} // namespace
} // namespace voltari
