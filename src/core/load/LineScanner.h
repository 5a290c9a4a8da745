#pragma once

#include "core/file/DataFile.h"
#include "core/load/ByteCounts.h"
#include "core/split/LineBreaks.h"
#include "core/split/Quoting.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

class LoadProgress;

// What indexing a range of text yields: the start of each record, for each
// column the widest field seen (as shown: quotes not counted), and how many
// records hold the delimiter and how many hold more fields than the columns.
// Two threads fill two of them side by side, each line it scans: a cache line
// of its own keeps them from slowing each other down.
struct alignas(64) ScanOutput {
    LineStarts starts;
    std::vector<std::int64_t> widest;
    std::size_t delimitedRecords = 0;
    std::size_t widerRecords = 0;
    std::size_t lineLimit = SIZE_MAX;
    bool tooManyLines = false;
    // The scan met quotes it cannot read a block at a time (see
    // OneByteDelimiterScanner) and stopped: the text is to be cut record by record
    // (scanRange then has done so).
    bool unsure = false;
    // Records that hold a quote the quoting rule takes as an ordinary character.
    std::size_t ordinaryQuotes = 0;
    std::exception_ptr error;

    explicit ScanOutput(int columns) : widest(std::size_t(columns), 0) {}

    // An empty output for a scan of the same range afresh.
    ScanOutput afresh() const {
        ScanOutput out(int(widest.size()));
        out.lineLimit = lineLimit;
        return out;
    }

    // Counts a record that has ended with fields fields.
    void countFields(std::size_t fields) {
        delimitedRecords += fields > 1;
        widerRecords += fields > widest.size();
    }

    bool addLine(std::size_t start) {
        if (starts.size() >= lineLimit) {
            tooManyLines = true;
            return false;
        }
        starts.push(start);
        return true;
    }
};

// A scanner fed a text in pieces as they arrive, whatever its kind.
class PieceScanner {
public:
    virtual ~PieceScanner() = default;
    // Lines begin at begin.
    virtual void start(std::size_t begin) = 0;
    // Scans [from, to). Bytes up to limit (> to, unless the text ends at to) have
    // been read, so a CR at to - 1 can tell whether an LF follows. False when the
    // line limit was reached.
    virtual bool feed(std::size_t from, std::size_t to, std::size_t limit) = 0;
    // The text ends at end: closes its last line.
    virtual void finish(std::size_t end) = 0;
    // Whether an odd number of quotes that count has been scanned since start():
    // the scan is then inside quotes. Always false without quoting.
    virtual bool insideQuotes() const { return false; }
    // Where the text is read from next: byte x of it is data[x - base], for x
    // from what the next feed scans up to its limit.
    void view(const char* data, std::size_t base) {
        m_data = data;
        m_base = base;
    }

protected:
    const char* m_data = nullptr;
    std::size_t m_base = 0;
};

// Indexes records split at a one-byte delimiter, 16, 32 or 64 bytes compared at a
// time as the processor's level allows (see ScanKernels), so that only delimiters
// and breaks are visited. The text can be fed in pieces as
// it arrives. With countUtf8, lengths are counted in characters of valid UTF-8
// (UTF-16 units: continuation bytes do not count, four-byte sequences count two);
// otherwise a byte is a character. With quoted, quotes (the rule's character)
// start and end quoted text in which delimiters and breaks do not count, found
// for 64 bytes at once by
// their count: every quote opening or closing. That reads a text as the quoting
// rule (Quoting.h) does as long as every quote it takes for an opening one starts
// a field (or follows a closing one, a pair) and every closing one ends a field
// (or is followed by an opening one) and the text does not end inside quotes;
// where the record count decides about quoted text that spans lines
// (breaksInQuotesUnsure), no line break may be inside quotes either. Where quotes
// are escaped, no escape may stand inside quoted text and no quote may close right
// before another opens (the rule reads neither by the count). On the first
// block where that does not hold the scan stops and says it is unsure
// (ScanOutput::unsure). Comment lines are not recognised here.
template <bool countUtf8, bool quoted = false>
class OneByteDelimiterScanner final : public PieceScanner {
public:
    OneByteDelimiterScanner(const char* text, char delimiter, ScanOutput& out,
                            bool breaksInQuotesUnsure = false, Quoting::Rule quoting = {})
        : m_delimiter(delimiter), m_quoting(quoting), m_out(out), m_columns(int(out.widest.size())),
          m_breaksInQuotesUnsure(breaksInQuotesUnsure) {
        view(text, 0);
    }

    void start(std::size_t begin) override;
    bool feed(std::size_t from, std::size_t to, std::size_t limit) override;
    void finish(std::size_t end) override;
    bool insideQuotes() const override { return m_inQuote != 0; }

private:
    // The scan, in the steps that Ops takes: the instructions of one level of
    // the processor (see ScanKernels).
    friend struct ScanKernels;
    template <class Ops> bool feedWith(std::size_t from, std::size_t to, std::size_t limit);

    char m_delimiter;
    Quoting::Rule m_quoting;
    ScanOutput& m_out;
    int m_columns;
    bool m_breaksInQuotesUnsure;
    std::uint64_t m_inQuote = 0; // all ones while inside quotes
    bool m_closedAtEnd = false;  // the last byte fed was a closing quote
    bool m_boundAtEnd = true;    // it was a delimiter, a break or a closing quote (or none was fed)
    std::uint64_t m_fourByteAtEnd = 0; // 1 when it was the lead of a four-byte sequence
    std::int64_t m_adjustBase = 0;     // bytes not shown as characters of their own so far
    std::size_t m_fieldStart = 0;
    std::int64_t m_fieldAdjust = 0;
    std::size_t m_field = 1;      // past the measured columns, only that it is past them
    std::size_t m_mostFields = 0; // the most a line had so far, counted as m_field is
    std::size_t m_lfToSkip = SIZE_MAX;
    std::size_t m_pendingStart = SIZE_MAX; // a line that begins where the fed text ends
    bool m_lineOpen = false;
    std::vector<std::int64_t> m_widths; // the widths while feed runs, then spare slots
};

extern template class OneByteDelimiterScanner<true, false>;
extern template class OneByteDelimiterScanner<false, false>;
extern template class OneByteDelimiterScanner<true, true>;
extern template class OneByteDelimiterScanner<false, true>;

// The scanner for text read as it arrives, split at delimiter, with or without
// quoting, lengths counted in characters of UTF-8 or in bytes. Its text is set
// with view().
std::unique_ptr<PieceScanner> makePieceScanner(char delimiter, bool quoted, Quoting::Rule quoting,
                                               bool countUtf8, ScanOutput& out,
                                               bool breaksInQuotesUnsure = false);

// Indexes the records of [begin, end), which starts a record, with the scanner
// that suits the rule; stops early when the load is cancelled. What it throws is
// kept in out.error. Where the block-at-a-time scan is unsure of the quotes, the
// range is cut record by record instead.
void scanRange(const char* text, std::size_t begin, std::size_t end, const SplitRule& rule,
               TextEncoding encoding, bool countUtf8, ScanOutput& out, LoadProgress* progress);
