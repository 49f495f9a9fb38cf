#pragma once

// The process table with ending through voltari-helper: the snapshot and command lines are
// read locally, ending a process (of another user) is the daemon's.

#include "platform/processtable.h"

#include <memory>

namespace voltari {

namespace helper {
class HelperClient;
}

class HelperProcessTable : public ProcessTable {
public:
    HelperProcessTable(std::shared_ptr<helper::HelperClient> client,
                       std::shared_ptr<ProcessTable> reads);

    std::vector<ProcessEntry> snapshot() override;
    std::optional<QString> commandLine(qint64 id) override;
    // False also when the helper refuses (not a process the L2TP preparation ends) or does
    // not answer.
    bool terminate(qint64 id) override;

private:
    std::shared_ptr<helper::HelperClient> m_client;
    std::shared_ptr<ProcessTable> m_reads;
};

} // namespace voltari
