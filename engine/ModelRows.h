// TModelRows: a fixed table of the chapter object that costs nothing to
// create. A row is made (zeros, or the empty string) when it is first written;
// a row never written reads as that empty row. So a new chapter object holds
// none of its large tables, and a load makes only the rows its model uses.
//
// Writing a row may move the others: take a row only for the access at hand.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

template <typename Row, std::size_t Rows>
class TModelRows {
public:
    static constexpr std::size_t size() { return Rows; }

    // Writing access: makes the rows up to r.
    Row& operator[](std::size_t r)
    {
        if (r >= Made.size())
            Made.resize(std::min(r + 1, Rows));
        return Made[r];
    }
    const Row& operator[](std::size_t r) const { return r < Made.size() ? Made[r] : EmptyRow; }

    // Every row back to the empty row.
    void Clear() { Made.clear(); }

    bool operator==(const TModelRows& other) const
    {
        for (std::size_t r = 0; r < std::max(Made.size(), other.Made.size()); ++r)
            if (!((*this)[r] == other[r]))
                return false;
        return true;
    }

private:
    std::vector<Row> Made;
    static inline const Row EmptyRow{};
};
