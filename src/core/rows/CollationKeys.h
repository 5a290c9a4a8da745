#pragma once

// Texts ranked by ICU's collation keys, the keys QCollator compares by, made
// once for each distinct text on two threads and sorted by their bytes through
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

// Ranks the count texts text(0) ... text(count - 1) (UTF-8) in the order of
// sortCollator() for locale: rank[i] < rank[j] when text i comes before text j,
// equal ranks for texts the collation holds equal. False, with rank left as it
// was, where ICU's collation is not the one QCollator uses for locale (the C
// locale compares code units). work counts share and can stop it (Cancelled).
bool rankByCollationKeys(const QLocale& locale, std::size_t count,
                         const std::function<std::string_view(std::size_t)>& text,
                         EntrySort::Work& work, std::uint64_t share,
                         std::vector<std::uint32_t>& rank);
