#pragma once

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <bit>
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
    // n zero values (as push_zero n times).
    void extendZero(size_t n)
    {
        if (m_size + n > m_capacity)
            grow(m_size + n > m_capacity * 2 ? m_size + n : m_capacity * 2);
        if (!m_mapped || m_size < m_written) {
            std::memset(static_cast<void *>(m_data + m_size), 0, n * sizeof(T));
            m_size += n;
            m_written = std::max(m_written, m_size);
        } else {
            m_size += n;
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

// The integers of a column (flags, integers, days, times, scaled decimals), each kept in the fewest
// bytes that hold every value so far: one, two, three, four or eight. The first value that needs
// more has the values before it copied once into the wider form. A value reads as eight bytes
// either way.
class IntArray {
    static_assert(std::endian::native == std::endian::little, "a value's low bytes are kept first");

public:
    // The values as kept, W bytes each: values[i], and the address of value i (to ask for it ahead).
    template <int W>
    struct Kept {
        const uint8_t *p;
        int64_t operator[](size_t i) const { return load<W>(p + i * W); }
        const void *address(size_t i) const { return p + i * W; }
    };

    int64_t operator[](size_t i) const
    {
        const uint8_t *p = m_bytes.data();
        switch (m_width) {
        case 1: return load<1>(p + i);
        case 2: return load<2>(p + 2 * i);
        case 3: return load<3>(p + 3 * i);
        case 4: return load<4>(p + 4 * i);
        default: return load<8>(p + 8 * i);
        }
    }
    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    // bytes a value: 1, 2, 3, 4 or 8
    int width() const { return m_width; }
    // where the values start
    const void *data() const { return m_bytes.data(); }
    size_t bytes() const { return m_bytes.size(); }

    // f(values) with a Kept<W> of the values as they are kept, for loops down many rows.
    template <typename F>
    decltype(auto) visit(F &&f) const
    {
        const uint8_t *p = m_bytes.data();
        switch (m_width) {
        case 1: return f(Kept<1>{p});
        case 2: return f(Kept<2>{p});
        case 3: return f(Kept<3>{p});
        case 4: return f(Kept<4>{p});
        default: return f(Kept<8>{p});
        }
    }

    void reserve(size_t n) { m_bytes.reserve(n * size_t(m_width)); }
    void reserveLarge(size_t n) { m_bytes.reserveLarge(n * size_t(m_width)); }
    void push_back(int64_t v)
    {
        const int need = widthFor(v, v);
        if (need > m_width)
            widen(need);
        store(m_bytes.extend(size_t(m_width)), m_width, v);
        ++m_count;
    }
    void push_zero()
    {
        m_bytes.extendZero(size_t(m_width));
        ++m_count;
    }
    // n values at once.
    void append(const int64_t *v, size_t n)
    {
        int64_t lo = 0, hi = 0;
        for (size_t i = 0; i < n; ++i) {
            lo = std::min(lo, v[i]);
            hi = std::max(hi, v[i]);
        }
        const int need = widthFor(lo, hi);
        if (need > m_width)
            widen(need);
        uint8_t *out = m_bytes.extend(n * size_t(m_width));
        switch (m_width) {
        case 1: storeAll<1>(out, v, n); break;
        case 2: storeAll<2>(out, v, n); break;
        case 3: storeAll<3>(out, v, n); break;
        case 4: storeAll<4>(out, v, n); break;
        default: storeAll<8>(out, v, n); break;
        }
        m_count += n;
    }
    void clear()
    {
        m_bytes.clear();
        m_count = 0;
        m_width = 1;
    }
    void trim() { m_bytes.trim(); }
    std::pair<void *, size_t> pagesAhead(size_t values) { return m_bytes.pagesAhead(values * size_t(m_width)); }

private:
    template <int W>
    static int64_t load(const uint8_t *q)
    {
        if constexpr (W == 1) {
            return int8_t(*q);
        } else if constexpr (W == 2) {
            int16_t v;
            std::memcpy(&v, q, 2);
            return v;
        } else if constexpr (W == 3) {
            uint16_t low;
            std::memcpy(&low, q, 2);
            return int32_t((uint32_t(low) | uint32_t(q[2]) << 16) << 8) >> 8;
        } else if constexpr (W == 4) {
            int32_t v;
            std::memcpy(&v, q, 4);
            return v;
        } else {
            int64_t v;
            std::memcpy(&v, q, 8);
            return v;
        }
    }
    // the low `width` bytes of v (which fits them)
    static void store(uint8_t *q, int width, int64_t v)
    {
        std::memcpy(q, &v, size_t(width));
    }
    template <int W>
    static void storeAll(uint8_t *out, const int64_t *v, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            std::memcpy(out + i * W, &v[i], W);
    }
    static int widthFor(int64_t lo, int64_t hi)
    {
        if (lo >= INT8_MIN && hi <= INT8_MAX)
            return 1;
        if (lo >= INT16_MIN && hi <= INT16_MAX)
            return 2;
        if (lo >= -(int64_t(1) << 23) && hi < (int64_t(1) << 23))
            return 3;
        if (lo >= INT32_MIN && hi <= INT32_MAX)
            return 4;
        return 8;
    }
    // The values so far copied into `width` bytes each: mapped at once when they were (they may
    // grow far), else on the heap with room for as many values as before.
    void widen(int width)
    {
        ColumnArray<uint8_t> wide;
        if (m_bytes.mapped())
            wide.reserveLarge((m_count + 1) * size_t(width));
        else
            wide.reserve(std::max(m_bytes.capacity() / size_t(m_width), m_count + 1) * size_t(width));
        uint8_t *out = wide.extend(m_count * size_t(width));
        for (size_t i = 0; i < m_count; ++i)
            store(out + i * size_t(width), width, (*this)[i]);
        m_bytes = std::move(wide);
        m_width = width;
    }

    ColumnArray<uint8_t> m_bytes;
    size_t m_count = 0;
    int m_width = 1;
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
