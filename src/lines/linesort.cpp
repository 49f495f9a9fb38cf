/*
 * Orders the line tree's rows by one column and returns the new order as row indices rather than
 * moving rows. Text columns compare by UTF-16 code units. The delay column compares numeric keys,
 * and anything unreadable sorts as kUnmeasuredDelayKey.
 */
#include "lines/linesort.h"

#include <algorithm>
#include <numeric>

namespace voltari {

int DelaySortKey(const QString &delay)
{
    int value = 0;
    return ReadDecimalInt(delay, &value) ? value : kUnmeasuredDelayKey;
}

namespace {

int sign(int v)
{
    // Collapses compare's result to -1, 0 or +1, whatever its magnitude.
    return (v > 0) - (v < 0);
}

} // namespace

int CompareLineKeys(const ps &a, const ps &b, int column)
{
    switch (column) {
    case 0:
        return sign(QStringView(a.name).compare(QStringView(b.name), Qt::CaseSensitive));
    case 1: {
        const int ka = DelaySortKey(a.delay);
        const int kb = DelaySortKey(b.delay);
        return (ka > kb) - (ka < kb);
    }
    case 2:
        return sign(
            QStringView(a.onlinerate).compare(QStringView(b.onlinerate), Qt::CaseSensitive));
    case 3:
        return sign(
            QStringView(a.l2tpstatus).compare(QStringView(b.l2tpstatus), Qt::CaseSensitive));
    default:
        return 0;
    }
}

std::vector<int> SortedRowOrder(const std::vector<ps> &rows, int column, bool ascending)
{
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    // An unknown column leaves the order as it is: 0, 1, 2 and so on.
    if (column < 0 || column > 3)
        return order;
    if (column == 1) {
        // Parse each delay once: a re-sort runs every two seconds while probing.
        std::vector<int> keys(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            keys[i] = DelaySortKey(rows[i].delay);
        // Example: delays "120", "NA" and "80" give keys 120, 37000000 and 80, so ascending order
        // is 2, 0, 1 and descending order is 1, 0, 2.
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
            return ascending ? keys[std::size_t(x)] < keys[std::size_t(y)]
                             : keys[std::size_t(x)] > keys[std::size_t(y)];
        });
        return order;
    }
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        const int c = CompareLineKeys(rows[std::size_t(x)], rows[std::size_t(y)], column);
        return ascending ? c < 0 : c > 0;
    });
    return order;
}

} // namespace voltari
