#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

// Counting a column's values: each distinct value's count exactly while the
// counts fit a memory budget, and the number of distinct values estimated
// beyond it.

// Bytes at p as a number, read without a call: the loop and the table below look
// at every cell.
inline std::uint64_t load64(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}
inline std::uint32_t load32(const char* p) {
    std::uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
}

// The last bytes of text past its whole words, in one number: read as
// overlapping loads, never byte by byte through memory.
inline std::uint64_t tailOf(const char* p, std::size_t size) {
    if (size >= 8)
        return load64(p + size - 8);
    if (size >= 4)
        return load32(p) | std::uint64_t(load32(p + size - 4)) << 32;
    if (size == 0)
        return 0;
    const auto byte = [p](std::size_t i) {
        return std::uint64_t(static_cast<unsigned char>(p[i]));
    };
    return byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16;
}

inline bool sameBytes(const char* a, const char* b, std::size_t size) {
    if (size < 8)
        return tailOf(a, size) == tailOf(b, size);
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        if (load64(a + i) != load64(b + i))
            return false;
    }
    return load64(a + size - 8) == load64(b + size - 8);
}

// A 64-bit hash of text whose bits are all well mixed (the estimate looks at
// them all).
inline std::uint64_t hashText(std::string_view text) {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = text.size() * kMultiplier;
    const char* p = text.data();
    std::size_t n = text.size();
    for (; n > 8; p += 8, n -= 8)
        h = std::rotl((h ^ load64(p)) * kMultiplier, 29);
    // The last word may overlap the one before: the size, in h, tells them apart.
    h ^= tailOf(text.data(), text.size());
    // The finalizer of splitmix64.
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    return h ^ (h >> 31);
}

// What every count of one profile may take together: kBaseBytes, and 16 bytes
// for each distinct value counted.
class CountBudget {
public:
    static constexpr std::size_t kBaseBytes = std::size_t(40) << 20;
    explicit CountBudget(std::size_t baseBytes = kBaseBytes) : m_base(baseBytes) {}
    // Takes bytes more for values counted in all; false when they do not fit.
    bool take(std::size_t bytes, std::size_t values) {
        const std::size_t used = m_used.fetch_add(bytes) + bytes;
        if (used <= m_base + 16 * (m_values.load() + values))
            return true;
        m_used.fetch_sub(bytes);
        return false;
    }
    void addValues(std::size_t values) { m_values.fetch_add(values); }
    void give(std::size_t bytes) { m_used.fetch_sub(bytes); }

private:
    std::size_t m_base;
    std::atomic<std::size_t> m_used{0};
    std::atomic<std::size_t> m_values{0};
};

// The number of distinct values among many, estimated by HyperLogLog with 2^14
// registers: a relative standard error of 1.04 / 128, about 0.8 %.
class DistinctEstimate {
public:
    static constexpr int kBits = 14;
    static constexpr double kStandardError = 1.04 / 128;

    void add(std::uint64_t hash) {
        const std::size_t at = hash >> (64 - kBits);
        const auto rank =
            std::uint8_t(std::countl_zero((hash << kBits) | (1ull << (kBits - 1))) + 1);
        if (rank > m_registers[at])
            m_registers[at] = rank;
    }
    void add(const DistinctEstimate& other) {
        for (std::size_t i = 0; i < m_registers.size(); ++i)
            m_registers[i] = std::max(m_registers[i], other.m_registers[i]);
    }
    double count() const;

private:
    std::array<std::uint8_t, std::size_t(1) << kBits> m_registers{};
};

// Distinct texts and how often each came, in a table of open addressing; their
// bytes in blocks of their own. Every growth is taken from a budget.
class ValueCounts {
public:
    struct Slot {
        std::uint64_t hash = 0;
        const char* text = nullptr; // nullptr: a free slot
        std::uint32_t size = 0;
        std::uint32_t count = 0;
        std::string_view value() const { return {text, size}; }
    };

    explicit ValueCounts(CountBudget& budget) : m_budget(&budget) {}
    ValueCounts(const ValueCounts&) = delete;
    ValueCounts& operator=(const ValueCounts&) = delete;
    ~ValueCounts() { m_budget->give(m_bytes); }

    // The slot of value, or nullptr.
    Slot* find(std::string_view value, std::uint64_t hash) {
        if (m_slots.empty())
            return nullptr;
        for (std::size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
            Slot& slot = m_slots[at];
            if (!slot.text)
                return nullptr;
            if (slot.hash == hash && slot.size == value.size() &&
                sameBytes(slot.text, value.data(), value.size()))
                return &slot;
        }
    }
    // Counts count more of value; false when value is new and the budget has
    // no room for it.
    bool add(std::string_view value, std::uint64_t hash, std::uint32_t count = 1) {
        if (Slot* slot = find(value, hash)) {
            slot->count += count;
            return true;
        }
        return insert(value, hash, count);
    }
    std::size_t size() const { return m_size; }
    const Slot* find(std::string_view value, std::uint64_t hash) const {
        return const_cast<ValueCounts*>(this)->find(value, hash);
    }
    // Every value counted, in no order: not in the table's, so that adding
    // them to another table in turn does not fill its slots in a run.
    template <class Visit> void each(Visit visit) const {
        constexpr std::size_t kStride = 0x9E3779B1; // odd: every slot once
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            const Slot& slot = m_slots[(i * kStride) & m_mask];
            if (slot.text)
                visit(slot);
        }
    }

private:
    bool insert(std::string_view value, std::uint64_t hash, std::uint32_t count);
    bool grow();
    const char* keep(std::string_view value);

    CountBudget* m_budget;
    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
    std::size_t m_size = 0;
    std::size_t m_bytes = 0; // taken from the budget
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::size_t m_blockLeft = 0;
    char* m_blockAt = nullptr;
};
