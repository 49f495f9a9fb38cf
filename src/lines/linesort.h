#pragma once

// Sorting the line tree: keys by column and a stable order of rows.

#include "lines/linerows.h"

#include <QString>

#include <vector>

namespace voltari {

// Sort key of the delay column: the decimal delay, or this for "NA" and no-reply texts,
// so unmeasured and unreachable lines come after every measured one in ascending order.
inline constexpr int kUnmeasuredDelayKey = 37000000;

int DelaySortKey(const QString &delay);

// -1, 0 or +1 for a against b in one column: 0 name, 2 online rate and 3 L2TP text by UTF-16
// code units, 1 by DelaySortKey. Any other column compares equal.
int CompareLineKeys(const ps &a, const ps &b, int column);

// The row order after sorting by column: row indices, stable, so equal keys keep their
// present order in both directions.
std::vector<int> SortedRowOrder(const std::vector<ps> &rows, int column, bool ascending);

} // namespace voltari
