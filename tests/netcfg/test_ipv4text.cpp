/*
 * Pins the text forms of IPv4 values: ParseIpv4Address and ParseIpv4Mask return a quint32 with the
 * first octet in the high byte, or nullopt, and Ipv4DumpText and Ipv4Text print one back. Parsing
 * takes exactly four dotted ASCII decimal parts of 0 to 255, with spaces allowed only at the ends.
 */
#include "netcfg/ipv4text.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

TEST(Ipv4Text, AddressesAreFourDecimalNumbersUpTo255)
{
    struct Case {
        const char16_t *text;
        std::optional<quint32> value;
    };
    const Case cases[] = {
        {u"192.168.1.1", 0xC0A80101u},
        {u"0.0.0.0", 0u},
        {u"255.255.255.255", 0xFFFFFFFFu},
        {u" 10.0.0.1 ", 0x0A000001u},      // spaces around a catalogue field
        {u"010.001.000.009", 0x0A010009u}, // leading zeros are decimal, not octal
        {u"", std::nullopt},
        {u"abc", std::nullopt},
        {u"256.1.1.1", std::nullopt},
        {u"1.2.3.1000", std::nullopt},
        {u"10.1", std::nullopt},
        {u"10.1.2", std::nullopt},
        {u"1.2.3.4.5", std::nullopt},
        {u"1..2.3", std::nullopt},
        {u"1.2.3.", std::nullopt},
        {u"-1.2.3.4", std::nullopt},
        {u"1.2.3.4x", std::nullopt},
        {u"1.2 .3.4", std::nullopt},
        {u"0x1.2.3.4", std::nullopt},
        {u"１.2.3.4", std::nullopt}, // full-width digit
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseIpv4Address(QString::fromUtf16(c.text)), c.value)
            << QString::fromUtf16(c.text).toStdString();
}

TEST(Ipv4Text, MasksMustBeContiguous)
{
    struct Case {
        const char16_t *text;
        std::optional<quint32> value;
    };
    const Case cases[] = {
        {u"255.255.255.255", 0xFFFFFFFFu}, {u"255.240.0.0", 0xFFF00000u},
        {u"128.0.0.0", 0x80000000u},       {u"0.0.0.0", 0u},
        {u"255.0.255.0", std::nullopt},    {u"0.255.255.255", std::nullopt},
        {u"255.255.255.254", 0xFFFFFFFEu}, {u"255.255.255.253", std::nullopt},
        {u"255.255.0", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseIpv4Mask(QString::fromUtf16(c.text)), c.value)
            << QString::fromUtf16(c.text).toStdString();
}

TEST(Ipv4Text, DumpTextRightAlignsEveryNumber)
{
    // Each octet is right-aligned in three characters, so 1 becomes "  1".
    EXPECT_EQ(Ipv4DumpText(0xC0A80101u), u"192.168.  1.  1"_s);
    EXPECT_EQ(Ipv4DumpText(0u), u"  0.  0.  0.  0"_s);
    EXPECT_EQ(Ipv4Text(0xCB007109u), u"203.0.113.9"_s);
    // With its spaces removed the dump text parses back to the same value.
    EXPECT_EQ(ParseIpv4Address(Ipv4DumpText(0x0A141E28u).remove(u' ')), 0x0A141E28u);
}

} // namespace
} // namespace voltari
