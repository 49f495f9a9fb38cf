#pragma once

#include "platform/processtable.h"

namespace voltari {

// ProcessTable over /proc (of the caller's PID namespace), in ascending process id order.
class ProcProcessTable final : public ProcessTable {
public:
    std::vector<ProcessEntry> snapshot() override;
    std::optional<QString> commandLine(qint64 id) override;
    bool terminate(qint64 id) override;
};

} // namespace voltari
