#pragma once

// The last chosen area and line, kept in HKEY_LOCAL_MACHINE "\SOFTWARE\vpnclient".

#include <stdexcept>

namespace voltari {

class RegistryStore;

// A stored position that is not a number.
class PositionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class StoredPosition { Area, Line }; // "AREACombobox2", "IPCombobox2"

// Creates the key when it is missing; a registry that cannot be written is no error.
void OpenLinePositions(RegistryStore &registry);

// A missing value, "-1" or an unreadable registry give 0; a value that is not a number
// raises PositionError.
int ReadLinePosition(RegistryStore &registry, StoredPosition which);

} // namespace voltari
