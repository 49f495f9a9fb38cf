#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace voltari {
class JsonRegistryStore;
}

namespace voltari::test {

// A registry with both hives in a fresh temporary folder.
struct TempRegistry {
    QTemporaryDir dir;
    std::unique_ptr<JsonRegistryStore> store;

    TempRegistry();
    ~TempRegistry();
    QString userDir() const;
    QString machineDir() const;
};

// A TCP port on 127.0.0.1 that was free a moment ago.
int FreeLoopbackPort();

} // namespace voltari::test
