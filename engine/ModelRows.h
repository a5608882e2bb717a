// TModelRows: a fixed table of the chapter object that costs nothing to
// create. A row is made (zeros, or the empty string) when it is first written;
// a row never written reads as that empty row. So a new chapter object touches
// none of its large tables, and a load touches only the rows its model uses.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>

template <typename Row, std::size_t Rows>
class TModelRows {
public:
    TModelRows() {}  // the storage stays untouched
    ~TModelRows() { Clear(); }
    TModelRows(const TModelRows&) = delete;
    TModelRows& operator=(const TModelRows&) = delete;

    static constexpr std::size_t size() { return Rows; }

    // Writing access: makes the rows up to r.
    Row& operator[](std::size_t r)
    {
        if (r >= Used)
            Make(r + 1);
        return Data()[r];
    }
    const Row& operator[](std::size_t r) const { return r < Used ? Data()[r] : Empty(); }

    // Every row, made.
    Row* begin()
    {
        Make(Rows);
        return Data();
    }
    Row* end() { return begin() + Rows; }

    // Every row back to the empty row.
    void Clear()
    {
        for (std::size_t r = 0; r < Used; ++r)
            Data()[r].~Row();
        Used = 0;
    }

    bool operator==(const TModelRows& other) const
    {
        for (std::size_t r = 0; r < std::max(Used, other.Used); ++r)
            if (!((*this)[r] == other[r]))
                return false;
        return true;
    }

private:
    alignas(Row) std::byte Storage[sizeof(Row) * Rows];
    std::size_t Used = 0;  // rows made

    Row* Data() { return std::launder(reinterpret_cast<Row*>(Storage)); }
    const Row* Data() const { return std::launder(reinterpret_cast<const Row*>(Storage)); }
    void Make(std::size_t rows)
    {
        for (; Used < rows; ++Used)
            new (Storage + Used * sizeof(Row)) Row{};
    }
    static const Row& Empty() { return EmptyRow; }
    static inline const Row EmptyRow{};
};
