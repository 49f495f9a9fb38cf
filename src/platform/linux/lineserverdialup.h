#pragma once

// DialUpService over TCP to the line servers of the reference back end (backend/README.md):
// what ./run.sh and the tests dial. Entries live in memory only, so a password is never
// written anywhere.

#include "platform/linux/linelink.h"
#include "platform/linux/linkdialup.h"

namespace voltari {

class LineServerDialUp : public LinkDialUp {
public:
    explicit LineServerDialUp(LineDialOptions options);

    // The build's line port, or VOLTARI_LINE_PORT when that names a port (tests).
    static LineDialOptions optionsFromEnvironment();

protected:
    int makeLink(const DialEntry &entry, quintptr handle, ProgressSink progress,
                 std::shared_ptr<DialLink> &link) override;

private:
    const LineDialOptions m_options;
};

} // namespace voltari
