// The JSON hive files of the registry store.

#include "fuzzcheck.h"

#include "platform/linux/registrytree.h"

namespace {

using namespace voltari;

// Every key and value is found again by its path and name.
void checkPaths(const RegistryKeyNode &root, const RegistryKeyNode &key, const QStringList &path)
{
    FUZZ_CHECK(findKey(root, path) == &key);
    FUZZ_CHECK(findKey(root, splitKeyPath(path.join(u'\\'))) == &key);
    for (const RegistryValue &value : key.values)
        FUZZ_CHECK(key.value(value.name) != nullptr);
    for (const RegistryKeyNode &child : key.children) {
        FUZZ_CHECK(splitKeyPath(child.name) == QStringList{child.name});
        checkPaths(root, child, path + QStringList{child.name});
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto hive = decodeHive(fuzz::bytes(data, size));
    if (!hive)
        return 0;
    checkPaths(*hive, *hive, {});
    // A hive read back from what was written is the same hive.
    const QByteArray written = encodeHive(*hive);
    const auto again = decodeHive(written);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(encodeHive(*again) == written);
    return 0;
}
