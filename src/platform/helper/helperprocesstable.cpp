/*
 * Splits the process table: snapshots and command lines come from the local reads table, and only
 * ending a process is sent to the helper daemon as a process.end call carrying the pid.
 */
#include "platform/helper/helperprocesstable.h"

#include "platform/helper/helperclient.h"
#include "platform/helper/helperframe.h"

namespace voltari {

HelperProcessTable::HelperProcessTable(std::shared_ptr<helper::HelperClient> client,
                                       std::shared_ptr<ProcessTable> reads)
    : m_client(std::move(client)), m_reads(std::move(reads))
{
}

std::vector<ProcessEntry> HelperProcessTable::snapshot()
{
    return m_reads->snapshot();
}

std::optional<QString> HelperProcessTable::commandLine(qint64 id)
{
    return m_reads->commandLine(id);
}

bool HelperProcessTable::terminate(qint64 id)
{
    const helper::CallResult call =
        m_client->call(QStringLiteral("process.end"), {{QStringLiteral("pid"), id}});
    // True only when the call succeeded and its result holds an ended field that ReadBool reads as
    // true; a field it cannot read counts as false.
    return call.ok() && helper::ReadBool(call.result->value(u"ended")).value_or(false);
}

} // namespace voltari
