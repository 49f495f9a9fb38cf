#pragma once

// The L2TP check of a dial: plain L2TP needs the dial-up manager's "ProhibitIpSec" = 1.

#include <QString>

namespace voltari {

class RegistryStore;

// "SYSTEM\CurrentControlSet\Services\RasMan\Parameters" of the machine hive.
QString RasManParametersKey();

enum class L2tpCheck {
    Ready,             // "ProhibitIpSec" already reads 1
    Prepared,          // it was missing or another number; 1 is written now
    KeyUnavailable,    // the parameters key cannot be opened (or written)
};

// installed: whether this machine has a dial-up service at all. With one, the parameters key
// belongs to it and is made when missing (the system's installation would have made it).
L2tpCheck CheckProhibitIpSec(RegistryStore &registry, bool installed);

} // namespace voltari
