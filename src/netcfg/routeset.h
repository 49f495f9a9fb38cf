#pragma once

// A set of routes the client made, to find them again among the rows of the table.

#include "platform/iphelper.h"

#include <unordered_set>

namespace voltari {

class RouteSet {
public:
    // Exact: the metric must match as well (start-up recovery, where any other route to the
    // same network is someone else's); otherwise it is not compared.
    enum class Metric { Ignored, Exact };

    explicit RouteSet(Metric metric = Metric::Ignored) : m_metric(metric) {}

    // A route with a next hop matches on any interface unless it names one; a route on the
    // link (next hop 0) is kept only with its interface, as it means nothing without one.
    void add(const RouteSpec &route);
    bool empty() const { return m_keys.empty(); }

    // Destination, mask and next hop match, the interface where the route names one, the
    // metric when exact. Default routes and the kernel's own routes never match: the client
    // makes neither.
    bool contains(const IpRoute &row) const;

private:
    struct Key {
        quint32 destination;
        quint32 mask;
        quint32 nextHop;
        quint32 interfaceIndex; // 0: any
        quint32 metric;         // 0 when not compared

        bool operator==(const Key &) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key &key) const noexcept;
    };

    Metric m_metric;
    std::unordered_set<Key, KeyHash> m_keys;
};

} // namespace voltari
