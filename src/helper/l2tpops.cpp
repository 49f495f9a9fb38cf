/*
 * Serves two requests, ending a process and starting a service, and checks each one before
 * anything on the system changes. handle picks the branch only by comparing the op name with
 * process.end, so any other name is treated as service.start. Each request goes through three
 * stages. The argument is read first, and a wrong type gives a malformed reply. The value is then
 * checked against the live process table or the service list, and a failed check gives an invalid
 * reply. Only then is the system asked, and its boolean outcome goes back to the client.
 */
#include "helper/l2tpops.h"

#include "dial/l2tpenable.h"
#include "platform/helper/helperframe.h"
#include "platform/processtable.h"
#include "platform/servicecontrol.h"

#include <algorithm>

namespace voltari::helper {
namespace {

const QString kEnd = QStringLiteral("process.end");
const QString kStart = QStringLiteral("service.start");

} // namespace

L2tpOps::L2tpOps(ProcessTable &processes, ServiceControl &services)
    : m_processes(processes), m_services(services)
{
}

QStringList L2tpOps::ops() const
{
    return {kEnd, kStart};
}

OpReply L2tpOps::handle(const Peer &, const QString &op, const QJsonObject &args)
{
    return op == kEnd ? endProcess(args) : startService(args);
}

OpReply L2tpOps::endProcess(const QJsonObject &args)
{
    const std::optional<qint64> pid = ReadI64(args.value(u"pid"));
    if (!pid)
        return OpReply::malformed(QStringLiteral("pid must be a whole number"));
    const std::vector<ProcessEntry> table = m_processes.snapshot();
    const auto entry = std::find_if(table.begin(), table.end(),
                                    [&](const ProcessEntry &e) { return e.id == *pid; });
    // The pid is looked up in a fresh snapshot rather than taken on the client's word. Zero and
    // negative ids are refused even if such an entry were present.
    if (*pid <= 0 || entry == table.end() || !IsNetworkServiceHost(m_processes, *entry))
        return OpReply::invalid(QStringLiteral("not a network service host"));
    return OpReply::done({{QStringLiteral("ended"), m_processes.terminate(*pid)}});
}

OpReply L2tpOps::startService(const QJsonObject &args)
{
    const std::optional<QString> name = ReadString(args.value(u"name"));
    if (!name)
        return OpReply::malformed(QStringLiteral("name must be a text"));
    // The match is case-sensitive, so a name differing only in case from a listed service is
    // refused.
    if (!NetworkServices().contains(*name, Qt::CaseSensitive))
        return OpReply::invalid(QStringLiteral("not a service the L2TP preparation starts"));
    return OpReply::done({{QStringLiteral("started"), m_services.startService(*name)}});
}

} // namespace voltari::helper
