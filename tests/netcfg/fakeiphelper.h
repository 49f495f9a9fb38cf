/*
 * Replaces the system IP helper with tables a test fills directly and reads back. The three
 * getters return the tables as held. createRoutes and deleteRoutes change only the route table and
 * answer each batch entry with one RouteChange, in order. An empty RouteChange is success; EPERM
 * marks a protected destination. Counters and the created list show how many batches came and what
 * was asked.
 */
#pragma once

// An in-memory IpHelper: a route table, neighbours and adapters that tests fill, with the
// kernel's answers for the cases the client meets (duplicate route, missing route).

#include "platform/iphelper.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <set>
#include <tuple>
#include <vector>

namespace voltari::test {

class FakeIpHelper final : public IpHelper {
public:
    IpTable<IpRoute> table;
    IpTable<IpNeighbour> arp;
    IpTable<IpAdapter> adapterTable;
    // Benchmarks measure the caller: deletions then answer without touching the table.
    bool keepTableOnDelete = false;
    // Destinations whose rows the system refuses to delete.
    std::set<quint32> undeletable;
    std::vector<RouteSpec> created; // every route asked for, in order
    int deleteCalls = 0;
    int createCalls = 0;

    IpTable<IpRoute> routes() override { return table; }
    IpTable<IpNeighbour> neighbours() override { return arp; }
    IpTable<IpAdapter> adapters() override { return adapterTable; }

    std::vector<RouteChange> createRoutes(std::span<const RouteSpec> batch) override
    {
        // Counts one call per batch, however many routes it holds.
        ++createCalls;
        std::vector<RouteChange> results;
        for (const RouteSpec &spec : batch) {
            created.push_back(spec);
            // A duplicate is judged by destination, mask and metric only, so a second route that
            // differs just in next hop is refused too.
            const bool exists =
                std::any_of(table.rows.begin(), table.rows.end(), [&](const IpRoute &r) {
                    return r.destination == spec.destination && r.mask == spec.mask &&
                           r.metric == spec.metric;
                });
            if (exists) {
                results.push_back({EEXIST, QStringLiteral("File exists")});
                continue;
            }
            IpRoute row;
            row.destination = spec.destination;
            row.mask = spec.mask;
            row.nextHop = spec.nextHop;
            row.interfaceIndex = spec.interfaceIndex;
            row.metric = spec.metric;
            // New rows are always marked Indirect and NetMgmt.
            row.type = RouteType::Indirect;
            row.protocol = RouteProtocol::NetMgmt;
            table.rows.push_back(row);
            results.push_back({});
        }
        return results;
    }

    std::vector<RouteChange> deleteRoutes(std::span<const IpRoute> batch) override
    {
        ++deleteCalls;
        // Every result is empty, so every deletion appears to succeed.
        if (keepTableOnDelete)
            return std::vector<RouteChange>(batch.size());
        using Key = std::tuple<quint32, quint32, quint32, quint32>;
        std::set<Key> doomed;
        std::vector<RouteChange> results;
        for (const IpRoute &r : batch) {
            if (undeletable.count(r.destination) > 0) {
                results.push_back({EPERM, QStringLiteral("Operation not permitted")});
                continue;
            }
            // Rows are matched on destination, mask, next hop and metric, one more field than
            // createRoutes compares.
            doomed.insert({r.destination, r.mask, r.nextHop, r.metric});
            // Presence is checked before anything is erased, so a route listed twice in one batch
            // is reported deleted both times.
            const bool present =
                std::any_of(table.rows.begin(), table.rows.end(), [&](const IpRoute &row) {
                    return row.destination == r.destination && row.mask == r.mask &&
                           row.nextHop == r.nextHop && row.metric == r.metric;
                });
            results.push_back(present ? RouteChange{}
                                      : RouteChange{ESRCH, QStringLiteral("No such process")});
        }
        // Erasing after the loop removes every table row that matches any doomed key.
        std::erase_if(table.rows, [&](const IpRoute &row) {
            return doomed.count({row.destination, row.mask, row.nextHop, row.metric}) > 0;
        });
        return results;
    }
};

} // namespace voltari::test
