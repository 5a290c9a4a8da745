#include "core/rows/CollationKeys.h"

#include <memory>
#include <unicode/ucol.h>
#include <unicode/ustring.h>

namespace {

using namespace EntrySort;

struct CloseCollator {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};
using Collator = std::unique_ptr<UCollator, CloseCollator>;

// The collation QCollator opens for locale with case ignored (see sortCollator),
// set up as QCollator sets it up; nothing for the C locale, which QCollator
// compares without ICU, or where ICU does not open.
Collator openCollator(const QLocale& locale) {
    if (locale.language() == QLocale::C)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray name = locale.bcp47Name().replace(u'-', u'_').toLatin1();
    Collator collator(ucol_open(name.constData(), &status));
    if (U_FAILURE(status))
        return {};
    ucol_setAttribute(collator.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setStrength(collator.get(), UCOL_SECONDARY); // letter case ignored
    ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(collator.get(), UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    return U_SUCCESS(status) ? std::move(collator) : Collator{};
}

// A key's first 16 bytes, as two numbers that compare as the bytes do, the
// bytes past the key's end 0. ICU's keys end in their only 0 byte, so a key
// shorter than another that starts the same comes first, and a key whose last
// byte kept is 0 is whole.
struct KeyPrefix {
    std::uint64_t high = 0, low = 0;
    bool whole() const { return (low & 0xFF) == 0; }
};

// Makes keys on one thread, in buffers of its own.
class KeyMaker {
public:
    explicit KeyMaker(const UCollator* collator) : m_collator(collator) {}

    KeyPrefix prefixOf(std::string_view text) {
        const auto length = std::int32_t(text.size());
        if (m_text.size() < text.size() + 1)
            m_text.resize(text.size() + 1);
        std::int32_t units = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8WithSub(m_text.data(), std::int32_t(m_text.size()), &units, text.data(),
                             length, 0xFFFD, nullptr, &status);
        auto size = std::size_t(ucol_getSortKey(m_collator, m_text.data(), units, m_key.data(),
                                                std::int32_t(m_key.size())));
        if (size > m_key.size()) {
            m_key.resize(size);
            size = std::size_t(ucol_getSortKey(m_collator, m_text.data(), units, m_key.data(),
                                               std::int32_t(m_key.size())));
        }
        KeyPrefix prefix;
        for (std::size_t i = 0; i < 16; ++i) {
            const std::uint64_t byte = i < size ? m_key[i] : 0;
            (i < 8 ? prefix.high : prefix.low) |= byte << (56 - 8 * (i % 8));
        }
        return prefix;
    }

private:
    const UCollator* m_collator;
    std::vector<UChar> m_text;
    std::vector<std::uint8_t> m_key = std::vector<std::uint8_t>(64);
};

// Each entry's prefix: the first eight bytes of its record's text's key in its
// key, the next eight in low[record]. On two threads, ICU's collator being safe
// to share for keys and comparisons; work advances by share over all entries.
void makePrefixes(const UCollator* collator, const Texts& text, std::vector<SortEntry>& entries,
                  std::vector<std::uint64_t>& low, Work& work, std::uint64_t share) {
    const std::size_t count = entries.size();
    const std::size_t parts = Parallel::threadsFor(count, 4096);
    Parallel::inParts(parts, [&](std::size_t part) {
        KeyMaker maker(collator);
        constexpr std::size_t kBetweenLooks = 4096;
        const std::size_t first = count * part / parts, last = count * (part + 1) / parts;
        for (std::size_t begin = first; begin < last; begin += kBetweenLooks) {
            const std::size_t end = std::min(last, begin + kBetweenLooks);
            for (std::size_t i = begin; i < end; ++i) {
                const KeyPrefix prefix = maker.prefixOf(text(entries[i].record));
                entries[i].key = prefix.high;
                low[entries[i].record] = prefix.low;
            }
            if (!work.advance(share * end / count - share * begin / count))
                throw Cancelled{};
        }
    });
}

// Sorts on the runs of entries sorted by their keys' first eight bytes that
// share them: by the next eight, then runs that share those too and whose keys
// go on by the collation, equal texts in record order. Each entry's key is then
// 1 where its text is equal to the one before, 0 where it is not.
template <class Sort>
void sortOnAndMarkEqual(SortEntry* begin, SortEntry* end, const UCollator* collator,
                        const Texts& text, const std::vector<std::uint64_t>& low, bool descending,
                        const Sort& sort) {
    const auto compare = [&](const SortEntry& a, const SortEntry& b) {
        const std::string_view x = text(a.record), y = text(b.record);
        UErrorCode status = U_ZERO_ERROR;
        return ucol_strcollUTF8(collator, x.data(), std::int32_t(x.size()), y.data(),
                                std::int32_t(y.size()), &status);
    };
    for (SortEntry* b = begin; b != end;) {
        SortEntry* const e =
            std::find_if(b, end, [b](const SortEntry& x) { return x.key != b->key; });
        for (SortEntry* x = b; x != e; ++x)
            x->key = low[x->record];
        if (e - b > 1)
            sort(b, e);
        for (SortEntry* c = b; c != e;) {
            SortEntry* const d =
                std::find_if(c, e, [c](const SortEntry& x) { return x.key != c->key; });
            const bool whole = (c->key & 0xFF) == 0;
            if (d - c > 1 && !whole)
                std::stable_sort(c, d, [&](const SortEntry& x, const SortEntry& y) {
                    return descending ? compare(y, x) < 0 : compare(x, y) < 0;
                });
            c->key = 0;
            for (SortEntry* y = c + 1; y != d; ++y)
                y->key = whole || compare(*(y - 1), *y) == 0 ? 1 : 0;
            c = d;
        }
        b = e;
    }
}

} // namespace

bool sortByCollationKeys(const QLocale& locale, std::vector<SortEntry>& entries,
                         std::size_t records, const Texts& text, SortDirection direction,
                         Work& work, std::uint64_t share) {
    const Collator collator = openCollator(locale);
    if (!collator)
        return false;
    std::vector<std::uint64_t> low(records);
    makePrefixes(collator.get(), text, entries, low, work, share / 2);
    const bool descending = direction == SortDirection::Descending;
    sortEntries(entries, direction, work, share - share / 2,
                [&](SortEntry* begin, SortEntry* end, const auto& sort) {
                    sortOnAndMarkEqual(begin, end, collator.get(), text, low, descending, sort);
                });
    return true;
}

bool rankByCollationKeys(const QLocale& locale, std::size_t count, const Texts& text, Work& work,
                         std::uint64_t share, std::vector<std::uint32_t>& rank) {
    std::vector<SortEntry> entries(count);
    for (std::size_t i = 0; i < count; ++i)
        entries[i].record = std::uint32_t(i);
    if (!sortByCollationKeys(locale, entries, count, text, SortDirection::Ascending, work, share))
        return false;
    rank.assign(count, 0);
    for (std::size_t i = 0; i < count; ++i)
        rank[entries[i].record] =
            entries[i].key != 0 ? rank[entries[i - 1].record] : std::uint32_t(i);
    return true;
}
