#include "platform/platform.h"

#include "platform/linux/icmpechosocket.h"
#include "platform/linux/jsonregistrystore.h"
#include "platform/linux/lineserverdialup.h"
#include "platform/linux/netlinkiphelper.h"
#include "platform/linux/sodiumdataprotection.h"

#include <utility>

namespace voltari {
namespace {

Platform &current()
{
    static Platform record;
    return record;
}

} // namespace

Platform &platform()
{
    return current();
}

Platform installPlatform(Platform replacement)
{
    return std::exchange(current(), std::move(replacement));
}

Platform makeLinuxPlatform()
{
    Platform made;
    made.registry = JsonRegistryStore::fromEnvironment();
    made.protection =
        std::make_shared<SodiumDataProtection>(SodiumDataProtection::defaultOptions());
    made.ip = makeLinuxIpHelper();
    made.icmp = makeLinuxIcmpEcho();
    made.dialup = std::make_shared<LineServerDialUp>(LineServerDialUp::optionsFromEnvironment());
    return made;
}

} // namespace voltari
