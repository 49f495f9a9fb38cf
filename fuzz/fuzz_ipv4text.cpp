// Dotted IPv4 text from the back end and the dumps.

#include "fuzzcheck.h"

#include "netcfg/ipv4text.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace voltari;
    const QString text = fuzz::text(data, size);

    // What reads as an address is written back the same way and reads as the same number.
    const auto address = ParseIpv4Address(text);
    if (address) {
        FUZZ_CHECK(ParseIpv4Address(Ipv4Text(*address)) == address);
        FUZZ_CHECK(Ipv4Text(*address).size() <= text.trimmed().size());
    }
    const auto mask = ParseIpv4Mask(text);
    if (mask) {
        FUZZ_CHECK(address == mask);
        FUZZ_CHECK((~*mask & (~*mask + 1)) == 0); // one bits contiguous from the top
    }

    // Every number, written either way, reads back.
    if (size >= 4) {
        quint32 number = 0;
        std::memcpy(&number, data, 4);
        FUZZ_CHECK(ParseIpv4Address(Ipv4Text(number)) == number);
        const QString dump = Ipv4DumpText(number);
        FUZZ_CHECK(ParseIpv4Address(QString(dump).remove(u' ')) == number);
        char buffer[16];
        WriteIpv4DumpText(number, buffer);
        FUZZ_CHECK(QString::fromLatin1(buffer) == dump);
    }
    return 0;
}
