#pragma once

#include "core/file/DataFile.h"
#include "core/split/Quoting.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <QByteArray>
#include <QString>

// Bytes that every record holding a match holds too, so that records can be
// picked out of the text before their cells are cut. A cell is its record's
// text decoded, cut and trimmed, its quotes taken off (with quoting): a run of
// the searched text without a quote is in the record as it is, unless the
// record has quotes, which may stand between two of the run's characters.
// Ignoring case, only ASCII letters other than s and k have no other character
// that folds to them (the long s and the Kelvin sign do, and Windows-1252 has
// neither), so such a run is compared byte by byte with ASCII case folded; s and
// k join it when the text holds neither sign.
struct RawKey {
    QByteArray bytes; // lower case when folded
    bool foldCase = false;

    bool matchesAt(const char* at) const;
};

// The first place at or after from and before startsBefore where key begins,
// within text that ends at end; end when there is none.
std::size_t findKey(const char* text, std::size_t from, std::size_t startsBefore, std::size_t end,
                    const RawKey& key);

// The keys for a searched text, in the text of a data file.
class RawKeys {
public:
    RawKeys(const QString& text, bool matchCase, TextEncoding encoding);

    // The key for the block's text; nothing when its records must all be looked
    // at.
    const RawKey* keyFor(const RowBlock& block) const;

    // The records of the block that hold key (keyFor(block)), and with quoting
    // those that hold a quote, in order, each passed to visit(k, hit) until
    // visit returns false; false then. hit is where the key first begins at or
    // after the record's start (past its end when the record holds only a
    // quote). Without a key every record is visited, with hit SIZE_MAX.
    template <class Visit>
    static bool eachHolding(const RowBlock& block, const RawKey* key, Visit visit);

private:
    std::optional<RawKey> m_key;
    std::optional<RawKey> m_signKey; // the key for text that holds the folding signs
    bool m_checkSigns = false;
};

template <class Visit>
bool RawKeys::eachHolding(const RowBlock& block, const RawKey* key, Visit visit) {
    if (!key) {
        for (std::size_t k = 0; k < block.size(); ++k) {
            if (!visit(k, SIZE_MAX))
                return false;
        }
        return true;
    }
    const std::size_t end = block.size() ? block.records.back().end : 0;
    // A key of one character is in the text whatever quotes are taken off.
    const bool quotesSplit = block.rule.quoted && key->bytes.size() > 1;
    const auto quoteFrom = [&](std::size_t from) {
        const void* quote =
            quotesSplit && from < end
                ? std::memchr(block.text + from, block.rule.quoting.quote, end - from)
                : nullptr;
        return quote ? std::size_t(static_cast<const char*>(quote) - block.text) : end;
    };
    // The next key and quote at or after p, each looked for again only once p
    // has passed it.
    std::size_t p = block.size() ? block.records.front().begin : 0;
    std::size_t hit = findKey(block.text, p, end, end, *key);
    std::size_t quote = quoteFrom(p);
    for (std::size_t k = 0; p < end;) {
        const std::size_t at = std::min(hit, quote);
        if (at >= end)
            break;
        while (block.records[k].end <= at) // hits between records (in a line break) go to the next
            ++k;
        if (!visit(k, hit))
            return false;
        if (++k == block.size())
            break;
        p = block.records[k].begin;
        if (hit < p)
            hit = findKey(block.text, p, end, end, *key);
        if (quote < p)
            quote = quoteFrom(p);
    }
    return true;
}
