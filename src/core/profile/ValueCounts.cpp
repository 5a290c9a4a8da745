/*
 * Counts distinct texts in an open-addressed hash table until a shared memory budget runs out, and
 * turns hash registers into an estimate of how many differ. A new value makes room in the slots
 * first, then for its text, and only then is it written, so a refusal leaves the counts as they
 * were. Slots point into text blocks that stay put while the table is rebuilt.
 */
#include "core/profile/ValueCounts.h"

#include <algorithm>

namespace {
constexpr std::size_t kBlockBytes = std::size_t(64) << 10;
constexpr std::size_t kFirstSlots = 256;
} // namespace

double DistinctEstimate::count() const {
    constexpr double m = double(std::size_t(1) << kBits);
    double sum = 0;
    std::size_t zeros = 0;
    for (const std::uint8_t r : m_registers) {
        sum += std::ldexp(1.0, -int(r));
        zeros += r == 0;
    }
    const double alpha = 0.7213 / (1 + 1.079 / m);
    // With all registers at 0 this still gives about 0.72 * 16384, or 11800; the branch below then
    // returns m * log(1) = 0.
    const double raw = alpha * m * m / sum;
    // Few values: counting the empty registers is closer.
    if (raw <= 2.5 * m && zeros > 0)
        return m * std::log(m / double(zeros));
    return raw;
}

bool ValueCounts::insert(std::string_view value, std::uint64_t hash, std::uint32_t count) {
    // At most three quarters full: 256 slots hold 192 values, and the 193rd doubles them. The free
    // slots left are what end a probe in find().
    if ((m_size + 1) * 4 > m_slots.size() * 3 && !grow())
        return false;
    const std::size_t textBytes = value.size() > kBlockBytes / 4 ? value.size() : 0;
    if ((value.size() + 1 > m_blockLeft || textBytes) &&
        !m_budget->take(textBytes ? textBytes : kBlockBytes, 1))
        return false;
    const char* kept = keep(value);
    for (std::size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
        if (!m_slots[at].text) {
            m_slots[at] = Slot{hash, kept, std::uint32_t(value.size()), count};
            break;
        }
    }
    ++m_size;
    m_budget->addValues(1);
    return true;
}

bool ValueCounts::grow() {
    const std::size_t slots = std::max(kFirstSlots, m_slots.size() * 2);
    const std::size_t bytes = slots * sizeof(Slot);
    // Old and new slots exist together while rehashing, so the full new size is taken and the old
    // returned afterwards.
    if (!m_budget->take(bytes, 1))
        return false;
    std::vector<Slot> old(slots);
    old.swap(m_slots);
    m_mask = slots - 1;
    for (const Slot& slot : old) {
        if (!slot.text)
            continue;
        std::size_t at = slot.hash & m_mask;
        while (m_slots[at].text)
            at = (at + 1) & m_mask;
        m_slots[at] = slot;
    }
    m_budget->give(old.size() * sizeof(Slot));
    m_bytes += bytes - old.size() * sizeof(Slot);
    return true;
}

const char* ValueCounts::keep(std::string_view value) {
    if (value.size() > kBlockBytes / 4) {
        m_blocks.push_back(std::make_unique<char[]>(value.size() + 1));
        m_bytes += value.size();
        std::memcpy(m_blocks.back().get(), value.data(), value.size());
        return m_blocks.back().get();
    }
    if (value.size() + 1 > m_blockLeft) {
        m_blocks.push_back(std::make_unique<char[]>(kBlockBytes));
        m_bytes += kBlockBytes;
        m_blockAt = m_blocks.back().get();
        m_blockLeft = kBlockBytes;
    }
    char* at = m_blockAt;
    std::memcpy(at, value.data(), value.size());
    m_blockAt += value.size() + 1; // never nullptr, even for an empty value
    m_blockLeft -= value.size() + 1;
    return at;
}
