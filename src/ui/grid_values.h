#pragma once

#include "ui/grid_source.h"

#include <QString>
#include <functional>
#include <string_view>
#include <vector>

// Value helpers shared by the grid engine and the pivot engine.
namespace ui {

// The rows of a plain query result, when the source is one (read straight from its columns);
// null for any other source.
const db::RowSet *plainRows(const GridSource *s);

// Indices of the texts in the operator's collation order, case-insensitive (texts alike there by
// their code points).
std::vector<int> collationOrder(const std::vector<QString> &values);

// An exact number of digits at a scale as decimal text, trailing zeros of the fraction dropped.
QString int128Text(__int128 v, int scale);

// Numbers for the distinct texts of a column (0, 1, ... in the order first seen): an open-addressing
// table over the column's own bytes, no copy of a value.
class TextIds {
public:
    int id(std::string_view v)
    {
        if ((m_values.size() + 1) * 2 > m_slots.size())
            grow();
        const size_t h = std::hash<std::string_view>()(v);
        for (size_t i = h & m_mask;; i = (i + 1) & m_mask) {
            const int s = m_slots[i];
            if (s < 0) {
                m_slots[i] = int(m_values.size());
                m_values.push_back(v);
                m_hashes.push_back(h);
                return m_slots[i];
            }
            if (m_hashes[size_t(s)] == h && m_values[size_t(s)] == v)
                return s;
        }
    }
    size_t size() const { return m_values.size(); }
    std::string_view value(int id) const { return m_values[size_t(id)]; }

private:
    void grow()
    {
        const size_t size = m_slots.empty() ? 1024 : m_slots.size() * 2;
        m_slots.assign(size, -1);
        m_mask = size - 1;
        for (size_t s = 0; s < m_values.size(); ++s) {
            size_t i = m_hashes[s] & m_mask;
            while (m_slots[i] >= 0)
                i = (i + 1) & m_mask;
            m_slots[i] = int(s);
        }
    }
    std::vector<int> m_slots;
    size_t m_mask = 0;
    std::vector<std::string_view> m_values;
    std::vector<size_t> m_hashes;
};

} // namespace ui
