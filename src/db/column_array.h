#pragma once

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

namespace db {

namespace detail {
// Memory of a column array: small ones on the heap; from `mappedFrom` bytes a large reservation of
// address space whose pages the kernel gives as they are first written, so
// the array never moves. Returns the new block; *capacity (bytes) may come back larger than asked.
void *growBlock(void *block, size_t used, size_t *capacity, size_t wanted, bool *mapped);
void freeBlock(void *block, size_t capacity, bool mapped);
// Gives back the reservation after the first `used` bytes of a mapped block; returns the capacity left.
size_t trimBlock(void *block, size_t used, size_t capacity, bool mapped);
// Asks for the system's 2 MB pages in a mapped block from byte `from` (rounded up to a 2 MB
// boundary) to its end; pages already in keep their size.
void adviseHugePages(void *block, size_t from, size_t capacity);
inline constexpr size_t hugePage = size_t(2) << 20;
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
            m_written = std::max(m_written, m_size);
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
        std::swap(m_prefaulted, o.m_prefaulted);
        std::swap(m_written, o.m_written);
        std::swap(m_huge, o.m_huge);
    }

    T *data() { return m_data; }
    const T *data() const { return m_data; }
    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    // whether the array sits on a reservation of address space (see detail::growBlock)
    bool mapped() const { return m_mapped; }
    T &operator[](size_t i) { return m_data[i]; }
    const T &operator[](size_t i) const { return m_data[i]; }
    const T *begin() const { return m_data; }
    const T *end() const { return m_data + m_size; }

    void reserve(size_t n)
    {
        if (n > m_capacity)
            grow(n);
    }
    // Room for n values where many more may follow: the array takes its mapping at once however
    // small n is, so that it is never copied off the heap as it grows.
    void reserveLarge(size_t n)
    {
        if (n > m_capacity)
            grow(std::max(n, (detail::mappedFrom + sizeof(T) - 1) / sizeof(T)));
    }
    void push_back(T v)
    {
        if (m_size == m_capacity)
            grow(m_capacity < 16 ? 16 : m_capacity * 2);
        m_data[m_size++] = v;
        if (m_size > m_written)
            m_written = m_size;
    }
    // A zero value. Past what was ever written a reserved block is zero already: its pages stay
    // untouched, and a column of nulls takes no memory there.
    void push_zero()
    {
        if (m_size == m_capacity)
            grow(m_capacity < 16 ? 16 : m_capacity * 2);
        if (!m_mapped || m_size < m_written) {
            m_data[m_size++] = T();
            if (m_size > m_written)
                m_written = m_size;
        } else {
            ++m_size;
        }
    }
    void append(const T *p, size_t n)
    {
        if (m_size + n > m_capacity)
            grow(m_size + n > m_capacity * 2 ? m_size + n : m_capacity * 2);
        if (n)
            std::memcpy(m_data + m_size, p, n * sizeof(T));
        m_size += n;
        m_written = std::max(m_written, m_size);
    }
    // n more values, left for the caller to write through data().
    T *extend(size_t n)
    {
        if (m_size + n > m_capacity)
            grow(m_size + n > m_capacity * 2 ? m_size + n : m_capacity * 2);
        T *at = m_data + m_size;
        m_size += n;
        m_written = std::max(m_written, m_size);
        return at;
    }
    void assign(size_t n, T v)
    {
        m_size = 0;
        reserve(n);
        for (size_t i = 0; i < n; ++i)
            m_data[i] = v;
        m_size = n;
        m_written = std::max(m_written, m_size);
    }
    void clear()
    {
        detail::freeBlock(m_data, m_capacity * sizeof(T), m_mapped);
        m_data = nullptr;
        m_size = m_capacity = m_prefaulted = m_written = 0;
        m_mapped = m_huge = false;
    }
    // Gives back memory reserved beyond the values (at the end of loading).
    void trim()
    {
        m_capacity = detail::trimBlock(m_data, m_size * sizeof(T), m_capacity * sizeof(T), m_mapped) / sizeof(T);
    }

    // The reserved pages that the next `bytes` of values will take and that were not asked for
    // before (in steps of 256 KB, so that little is faulted in past the last value; nothing for a
    // heap array): for faulting them in ahead of the writer.
    //
    // A column that has already filled 2 MB with values asks for 2 MB pages for the rest: the
    // kernel then clears and maps its memory a large page at a time instead of a 4 KB page at a
    // time, which on a virtual machine costs a search of a million rows several tenths of a
    // second of processor time. Smaller columns (most of a wide result's) keep small pages, so
    // that no column takes a large page for a few values.
    std::pair<void *, size_t> pagesAhead(size_t bytes)
    {
        if (!m_mapped || m_written == 0) // nothing but zeros yet: no page is needed for them
            return {nullptr, 0};
        constexpr size_t page = size_t(256) << 10;
        const size_t used = m_size * sizeof(T);
        if (!m_huge && used >= detail::hugePage) {
            m_huge = true;
            detail::adviseHugePages(m_data, std::max(m_prefaulted, used), m_capacity * sizeof(T));
        }
        const size_t until = std::min(m_capacity * sizeof(T), (used + bytes + page - 1) / page * page);
        // the page being written is in already
        const size_t from = std::max(m_prefaulted, (used + page - 1) / page * page);
        if (until <= from)
            return {nullptr, 0};
        m_prefaulted = until;
        return {reinterpret_cast<char *>(m_data) + from, until - from};
    }

private:
    void grow(size_t n)
    {
        size_t capacity = m_capacity * sizeof(T);
        const bool mapped = m_mapped;
        m_data = static_cast<T *>(detail::growBlock(m_data, m_size * sizeof(T), &capacity, n * sizeof(T), &m_mapped));
        m_capacity = capacity / sizeof(T);
        if (m_mapped && !mapped)
            m_written = m_size; // the values were copied; the rest of the new block is zero
    }

    T *m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
    bool m_mapped = false;
    size_t m_prefaulted = 0; // bytes of the mapping asked to be faulted in
    size_t m_written = 0;    // values up to here may have been written; the block is zero past it
    bool m_huge = false;     // the rest of the mapping asked for 2 MB pages
};

// A copy of n values into a wider array: mapped at once when the narrower one was (its values may
// grow far), else on the heap with the narrower one's capacity; at(i) gives value i.
template <typename To, typename At>
ColumnArray<To> widerCopy(size_t n, bool mapped, size_t capacity, At at)
{
    ColumnArray<To> wide;
    if (mapped)
        wide.reserveLarge(n + 1);
    else
        wide.reserve(std::max(capacity, n + 1));
    To *out = wide.extend(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = at(i);
    return wide;
}

// The integers of a column (flags, integers, days, times, scaled decimals): four bytes a value
// while every value fits in them, eight from the first that does not, the values so far copied
// once into the wider array. A value reads as eight bytes either way.
class IntArray {
public:
    int64_t operator[](size_t i) const { return m_wide ? m_64[i] : int64_t(m_32[i]); }
    size_t size() const { return m_wide ? m_64.size() : m_32.size(); }
    bool empty() const { return size() == 0; }
    // Eight bytes a value (wideData) or four (narrowData).
    bool wide() const { return m_wide; }
    const int64_t *wideData() const { return m_64.data(); }
    const int32_t *narrowData() const { return m_32.data(); }
    size_t bytes() const { return m_wide ? m_64.size() * sizeof(int64_t) : m_32.size() * sizeof(int32_t); }

    void reserve(size_t n) { m_wide ? m_64.reserve(n) : m_32.reserve(n); }
    void reserveLarge(size_t n) { m_wide ? m_64.reserveLarge(n) : m_32.reserveLarge(n); }
    void push_back(int64_t v)
    {
        if (!m_wide) {
            if (fits(v)) {
                m_32.push_back(int32_t(v));
                return;
            }
            widen();
        }
        m_64.push_back(v);
    }
    void push_zero() { m_wide ? m_64.push_zero() : m_32.push_zero(); }
    // n values at once.
    void append(const int64_t *v, size_t n)
    {
        if (!m_wide) {
            int64_t lo = 0, hi = 0;
            for (size_t i = 0; i < n; ++i) {
                lo = std::min(lo, v[i]);
                hi = std::max(hi, v[i]);
            }
            if (fits(lo) && fits(hi)) {
                int32_t *out = m_32.extend(n);
                for (size_t i = 0; i < n; ++i)
                    out[i] = int32_t(v[i]);
                return;
            }
            widen();
        }
        m_64.append(v, n);
    }
    void clear()
    {
        m_32.clear();
        m_64.clear();
        m_wide = false;
    }
    void trim() { m_wide ? m_64.trim() : m_32.trim(); }
    std::pair<void *, size_t> pagesAhead(size_t values)
    {
        return m_wide ? m_64.pagesAhead(values * sizeof(int64_t)) : m_32.pagesAhead(values * sizeof(int32_t));
    }

private:
    static bool fits(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }
    void widen()
    {
        m_64 = widerCopy<int64_t>(m_32.size(), m_32.mapped(), m_32.capacity(), [this](size_t i) { return int64_t(m_32[i]); });
        m_32.clear();
        m_wide = true;
    }

    ColumnArray<int32_t> m_32;
    ColumnArray<int64_t> m_64;
    bool m_wide = false;
};

// The codes of a dictionary column, a code a row: one byte each while every code is under 255,
// two while under 65535, four from then on, the codes so far copied once into the wider array.
// The largest value of each width stands for `none` (a null row); a code reads as four bytes
// either way.
class CodeArray {
public:
    static constexpr uint32_t none = UINT32_MAX;

    uint32_t operator[](size_t i) const
    {
        switch (m_width) {
        case 1: {
            const uint8_t c = m_8[i];
            return c == UINT8_MAX ? none : c;
        }
        case 2: {
            const uint16_t c = m_16[i];
            return c == UINT16_MAX ? none : c;
        }
        default:
            return m_32[i];
        }
    }
    size_t size() const { return m_width == 1 ? m_8.size() : m_width == 2 ? m_16.size() : m_32.size(); }
    bool empty() const { return size() == 0; }
    // bytes a code: 1, 2 or 4
    int width() const { return m_width; }
    size_t bytes() const { return size() * size_t(m_width); }
    // codes there is room for, and whether that room is a reservation of address space
    size_t capacity() const { return m_width == 1 ? m_8.capacity() : m_width == 2 ? m_16.capacity() : m_32.capacity(); }
    bool mapped() const { return m_width == 1 ? m_8.mapped() : m_width == 2 ? m_16.mapped() : m_32.mapped(); }

    // f(codes) with the codes as they are kept (const uint8_t *, uint16_t * or uint32_t *), for
    // loops down many rows; a null row's code is the largest of its width there.
    template <typename F>
    decltype(auto) visit(F &&f) const
    {
        switch (m_width) {
        case 1: return f(m_8.data());
        case 2: return f(m_16.data());
        default: return f(m_32.data());
        }
    }

    void reserve(size_t n) { m_width == 1 ? m_8.reserve(n) : m_width == 2 ? m_16.reserve(n) : m_32.reserve(n); }
    void reserveLarge(size_t n)
    {
        m_width == 1 ? m_8.reserveLarge(n) : m_width == 2 ? m_16.reserveLarge(n) : m_32.reserveLarge(n);
    }
    [[gnu::always_inline]] void push_back(uint32_t code)
    {
        if (m_width == 1 && (code < UINT8_MAX || code == none))
            m_8.push_back(uint8_t(code));
        else if (m_width == 2 && (code < UINT16_MAX || code == none))
            m_16.push_back(uint16_t(code));
        else if (m_width == 4)
            m_32.push_back(code);
        else
            pushWider(code);
    }
    // n codes at once (`none` for a null row), in the width the largest of them needs.
    void append(const uint32_t *codes, size_t n)
    {
        uint32_t past = 0; // one past the largest code; `none` counts as zero
        for (size_t i = 0; i < n; ++i)
            past = std::max(past, codes[i] + 1);
        const int need = past <= UINT8_MAX ? 1 : past <= UINT16_MAX ? 2 : 4;
        if (need > m_width)
            widen(need);
        // `none` narrows to the largest value of the width, as in push_back
        switch (m_width) {
        case 1: {
            uint8_t *out = m_8.extend(n);
            for (size_t i = 0; i < n; ++i)
                out[i] = uint8_t(codes[i]);
            break;
        }
        case 2: {
            uint16_t *out = m_16.extend(n);
            for (size_t i = 0; i < n; ++i)
                out[i] = uint16_t(codes[i]);
            break;
        }
        default:
            m_32.append(codes, n);
        }
    }
    void clear()
    {
        m_8.clear();
        m_16.clear();
        m_32.clear();
        m_width = 1;
    }
    void trim() { m_width == 1 ? m_8.trim() : m_width == 2 ? m_16.trim() : m_32.trim(); }
    std::pair<void *, size_t> pagesAhead(size_t values)
    {
        return m_width == 1 ? m_8.pagesAhead(values) : m_width == 2 ? m_16.pagesAhead(values * 2) : m_32.pagesAhead(values * 4);
    }

private:
    [[gnu::noinline]] void pushWider(uint32_t code)
    {
        widen(code < UINT16_MAX ? 2 : 4);
        push_back(code);
    }
    void widen(int width)
    {
        const size_t n = size();
        const bool wasMapped = mapped();
        const size_t room = capacity();
        // `none` narrows to the largest value of the width, as in push_back
        if (width == 2) {
            m_16 = widerCopy<uint16_t>(n, wasMapped, room, [this](size_t i) { return uint16_t((*this)[i]); });
        } else {
            m_32 = widerCopy<uint32_t>(n, wasMapped, room, [this](size_t i) { return (*this)[i]; });
            m_16.clear();
        }
        m_8.clear();
        m_width = width;
    }

    ColumnArray<uint8_t> m_8;
    ColumnArray<uint16_t> m_16;
    ColumnArray<uint32_t> m_32;
    int m_width = 1;
};

// One flag a row, eight to a byte. Words are kept only up to the last flag set: a column without a
// null takes no memory for its flags.
class BitArray {
public:
    bool operator[](size_t i) const
    {
        const size_t w = i >> 6;
        return w < m_words.size() && ((m_words[w] >> (i & 63)) & 1);
    }
    size_t size() const { return m_size; }
    size_t capacity() const { return m_words.capacity() * 64; }
    size_t bytes() const { return m_words.size() * sizeof(uint64_t); }
    void reserve(size_t n) { m_words.reserve((n + 63) / 64); }
    void reserveLarge(size_t n) { m_words.reserveLarge((n + 63) / 64); }
    void push_back(bool v)
    {
        if (v)
            word(m_size >> 6) |= uint64_t(1) << (m_size & 63);
        ++m_size;
    }
    // n flags at once (n at most 64), the first in the lowest bit; the bits above n are zero.
    void append(uint64_t bits, unsigned n)
    {
        if (bits) {
            const unsigned used = unsigned(m_size & 63);
            word(m_size >> 6) |= bits << used;
            if (used + n > 64 && (bits >> (64 - used)))
                word((m_size >> 6) + 1) |= bits >> (64 - used);
        }
        m_size += n;
    }
    // The flags of a run of n rows, given one by one in order and put in 64 at a time.
    class Run {
    public:
        Run(BitArray &to, size_t n) : m_to(to), m_n(n) {}
        void add(size_t i, bool v)
        {
            m_bits |= uint64_t(v) << (i & 63);
            if ((i & 63) == 63 || i == m_n - 1) {
                m_to.append(m_bits, unsigned(i & 63) + 1);
                m_bits = 0;
            }
        }

    private:
        BitArray &m_to;
        size_t m_n;
        uint64_t m_bits = 0;
    };
    void trim() { m_words.trim(); }
    std::pair<void *, size_t> pagesAhead(size_t rows) { return m_words.pagesAhead(rows / 8); }

private:
    // word w, the words before it put in as zeros first
    uint64_t &word(size_t w)
    {
        while (m_words.size() <= w)
            m_words.push_zero();
        return m_words[w];
    }

    ColumnArray<uint64_t> m_words;
    size_t m_size = 0;
};

} // namespace db
