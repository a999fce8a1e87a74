#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace db {

namespace detail {
// Memory of a column array: small ones on the heap; from `mappedFrom` bytes on an anonymous
// mapping (huge pages asked for) that grows without copying its pages. Returns the new block.
void *growBlock(void *block, size_t used, size_t oldCapacity, size_t newCapacity, bool *mapped);
void freeBlock(void *block, size_t capacity, bool mapped);
// Gives back the pages after the first `used` bytes of a mapped block.
void trimBlock(void *block, size_t used, size_t capacity, bool mapped);
inline constexpr size_t mappedFrom = size_t(1) << 20;
} // namespace detail

// A growable array of plain values for a query result's column. Growing never copies a large
// array: its pages stay where they are, at worst mapped at another address. The interface is the
// part of std::vector the columns need.
template <typename T>
class ColumnArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    ColumnArray() = default;
    ColumnArray(const ColumnArray &o) { *this = o; }
    ColumnArray(ColumnArray &&o) noexcept { swap(o); }
    ColumnArray &operator=(const ColumnArray &o)
    {
        if (this != &o) {
            clear();
            reserve(o.m_size);
            if (o.m_size)
                std::memcpy(m_data, o.m_data, o.m_size * sizeof(T));
            m_size = o.m_size;
        }
        return *this;
    }
    ColumnArray &operator=(ColumnArray &&o) noexcept
    {
        ColumnArray t(std::move(o));
        swap(t);
        return *this;
    }
    ~ColumnArray() { detail::freeBlock(m_data, m_capacity * sizeof(T), m_mapped); }

    void swap(ColumnArray &o) noexcept
    {
        std::swap(m_data, o.m_data);
        std::swap(m_size, o.m_size);
        std::swap(m_capacity, o.m_capacity);
        std::swap(m_mapped, o.m_mapped);
    }

    T *data() { return m_data; }
    const T *data() const { return m_data; }
    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    T &operator[](size_t i) { return m_data[i]; }
    const T &operator[](size_t i) const { return m_data[i]; }
    const T *begin() const { return m_data; }
    const T *end() const { return m_data + m_size; }

    void reserve(size_t n)
    {
        if (n > m_capacity)
            grow(n);
    }
    void push_back(T v)
    {
        if (m_size == m_capacity)
            grow(m_capacity < 16 ? 16 : m_capacity * 2);
        m_data[m_size++] = v;
    }
    void append(const T *p, size_t n)
    {
        if (m_size + n > m_capacity)
            grow(m_size + n > m_capacity * 2 ? m_size + n : m_capacity * 2);
        if (n)
            std::memcpy(m_data + m_size, p, n * sizeof(T));
        m_size += n;
    }
    // n more values, left for the caller to write through data().
    T *extend(size_t n)
    {
        if (m_size + n > m_capacity)
            grow(m_size + n > m_capacity * 2 ? m_size + n : m_capacity * 2);
        T *at = m_data + m_size;
        m_size += n;
        return at;
    }
    void assign(size_t n, T v)
    {
        m_size = 0;
        reserve(n);
        for (size_t i = 0; i < n; ++i)
            m_data[i] = v;
        m_size = n;
    }
    void clear()
    {
        detail::freeBlock(m_data, m_capacity * sizeof(T), m_mapped);
        m_data = nullptr;
        m_size = m_capacity = 0;
        m_mapped = false;
    }
    // Gives back memory reserved beyond the values (at the end of loading).
    void trim() { detail::trimBlock(m_data, m_size * sizeof(T), m_capacity * sizeof(T), m_mapped); }

private:
    void grow(size_t n)
    {
        m_data = static_cast<T *>(detail::growBlock(m_data, m_size * sizeof(T), m_capacity * sizeof(T), n * sizeof(T), &m_mapped));
        m_capacity = n;
    }

    T *m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
    bool m_mapped = false;
};

// One flag a row, eight to a byte.
class BitArray {
public:
    bool operator[](size_t i) const { return (m_words[i >> 6] >> (i & 63)) & 1; }
    size_t size() const { return m_size; }
    size_t capacity() const { return m_words.capacity() * 64; }
    void reserve(size_t n) { m_words.reserve((n + 63) / 64); }
    void push_back(bool v)
    {
        if ((m_size & 63) == 0)
            m_words.push_back(0);
        m_words[m_size >> 6] |= uint64_t(v) << (m_size & 63);
        ++m_size;
    }
    void trim() { m_words.trim(); }

private:
    ColumnArray<uint64_t> m_words;
    size_t m_size = 0;
};

} // namespace db
