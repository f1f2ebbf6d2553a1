#pragma once

#include "core/values/ovnumeric.h"

#include <algorithm>

/// Those of \a count rows from \a row on that lie in a list of \a size.
struct OvRowRange
{
    OvRowRange(int row, int count, int size)
        : first(std::max(row, 0))
        , end(std::min(Ov::saturatingAdd(row, count), size))
    {
    }

    bool isEmpty() const { return end <= first; }
    int last() const { return end - 1; }

    int first;
    int end; ///< one past the last row
};
