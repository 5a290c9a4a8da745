#pragma once

// Texts sorted or ranked by ICU's collation keys, the keys QCollator compares
// by, made once for each text on two threads and sorted by their bytes through
// EntrySort. ICU is called directly: Qt's sort keys do not hand out their bytes,
// which the radix sort reads.
//
// Only the first 16 bytes of a key are kept (8 in the entry being sorted, 8
// beside it); texts whose keys share those are compared by the collation itself.

#include "core/rows/EntrySort.h"

#include <cstdint>
#include <functional>
#include <QLocale>
#include <string_view>
#include <vector>

// The UTF-8 text of a record, or of a distinct text's number.
using Texts = std::function<std::string_view(std::size_t)>;

// Sorts entries (records, their keys set here) by text(record) in the order of
// sortCollator() for locale, in direction, equal texts in record order; records
// is more than any entry's record. False, with entries left as they were, where
// ICU's collation is not the one QCollator uses for locale (the C locale
// compares code units). work counts share and can stop it (Cancelled).
bool sortByCollationKeys(const QLocale& locale, std::vector<EntrySort::SortEntry>& entries,
                         std::size_t records, const Texts& text, SortDirection direction,
                         EntrySort::Work& work, std::uint64_t share);

// Ranks the count texts text(0) ... text(count - 1) (UTF-8) in the order of
// sortCollator() for locale: rank[i] < rank[j] when text i comes before text j,
// equal ranks for texts the collation holds equal. False as above, rank left
// as it was.
bool rankByCollationKeys(const QLocale& locale, std::size_t count, const Texts& text,
                         EntrySort::Work& work, std::uint64_t share,
                         std::vector<std::uint32_t>& rank);
