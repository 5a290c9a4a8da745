#pragma once

#include "core/file/LineStarts.h"
#include "core/file/TextSource.h"
#include "core/split/SplitRule.h"
#include "platform/TextCodec.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// What a load noticed about the file besides its records.
struct LoadNotes {
    std::size_t fileSize = 0;
    bool cutAtNul = false;    // the text ends at a NUL before the file does
    bool shrank = false;      // the file was shorter than its size when read
    bool writtenOver = false; // the file was written over while it was read
    std::size_t delimitedRecords = 0;
    std::size_t widerRecords = 0;   // with more fields than the measured columns
    std::size_t ordinaryQuotes = 0; // records with a quote read as an ordinary character
};

// A run of consecutive records whose bytes lie in one piece of text: the
// records' spans are offsets into text.
struct RowBlock {
    std::size_t first = 0; // the number of the first record
    const char* text = nullptr;
    TextPiece piece; // holds text
    std::vector<ByteSpan> records;
    SplitRule rule;
    TextEncoding encoding = TextEncoding::Utf8;

    std::size_t size() const { return records.size(); }
    // Cells 1..columns of the block's record k, as DataFile::cells cuts them.
    QStringList cells(std::size_t k, int columns) const;
    // The fields of record k cut into spans (at most columns of them); returns
    // how many the record has, up to columns.
    int cut(std::size_t k, int columns, ByteSpan* spans, bool* moreFields = nullptr) const {
        return cutFields(text, records[k], rule, columns, spans, moreFields);
    }
    // Field span's text as shown: trimmed, its quotes taken off.
    QString fieldOf(ByteSpan span) const { return fieldText(text, span, rule, encoding, true); }
};

// A data file's records: the start of every record, the widest field of each
// column measured while they were indexed, and the text they are read from
// when wanted (the file on disk, or text in memory). Every reader of rows goes
// through it; it is only read, from any thread.
class DataFile {
public:
    DataFile(std::shared_ptr<const TextSource> text, std::size_t textSize, TextEncoding encoding,
             SplitRule rule, std::vector<LineStarts> lineStarts, std::vector<int> widestFields,
             ByteSpan header = {std::size_t(-1), 0}, LoadNotes notes = {});

    std::size_t lineCount() const { return m_lineCount; }
    TextEncoding encoding() const { return m_encoding; }
    std::size_t textSize() const { return m_textSize; }
    // The text the records' spans lie in.
    const TextSource& text() const { return *m_text; }

    // Record i's text, without its break (a record is a line, or with quoting
    // several). Reads the record.
    QString lineText(std::size_t i) const;
    // Where record i starts in the text, without reading it.
    std::size_t recordStart(std::size_t i) const { return startAndNext(i).first; }
    // The bytes record i takes in the text, its break (and comment lines after
    // it) included, without reading it.
    std::size_t recordBytes(std::size_t i) const {
        const auto [start, next] = startAndNext(i);
        return next - start;
    }

    // Cells 1..columns of line i: the fields, trimmed; empty strings for fields
    // the line does not have (all of them for a line without the delimiter).
    QStringList cells(std::size_t i, int columns) const;

    // Widest untrimmed field n (from 1) over all lines, in characters as shown;
    // lines without the delimiter count 0.
    const std::vector<int>& widestFields() const { return m_widestFields; }

    // The header line's fields 1..columns, trimmed; none without a header line.
    bool hasHeader() const { return m_header.begin != std::size_t(-1); }
    QStringList headerCells(int columns) const;
    const LoadNotes& notes() const { return m_notes; }
    // How the file stands now against what was indexed.
    FileChange change() const { return m_text->change(); }

    // The records of the same file once it has grown: these, without the last
    // dropped, and more after them, read from text that now ends at textSize.
    std::shared_ptr<const DataFile> grown(std::shared_ptr<const TextSource> text,
                                          std::size_t textSize, std::size_t dropped,
                                          LineStarts more, std::vector<int> widestFields,
                                          LoadNotes notes) const;
    const SplitRule& rule() const { return m_rule; }

    // Records first..first+count-1 (fewer at the file's end) as one block.
    RowBlock rows(std::size_t first, std::size_t count) const;
    // Record i as a block of its own, read no further than its first maxBytes
    // bytes (back to a whole character): cut tells whether it goes on past them.
    RowBlock recordHead(std::size_t i, std::size_t maxBytes, bool* cut = nullptr) const;
    // The records numbered records[0..count), in that order, as one block whose
    // text is their bytes copied into buffer through copier (see
    // TextSource::rangeCopier); fastest with the numbers ascending. Nothing when
    // the text no longer holds them. The block is valid while buffer is left as
    // it is.
    std::optional<RowBlock> copiedRows(const RangeCopier& copier, const std::size_t* records,
                                       std::size_t count, std::vector<char>& buffer) const;
    // Hands visit the records [first, last) in order, a block of about
    // blockBytes of text at a time, until visit returns false. Runs on any thread.
    // A block of the default size stays in the processor's cache between being
    // read and being looked at, and its buffer takes little memory.
    void scan(std::size_t first, std::size_t last,
              const std::function<bool(const RowBlock&)>& visit,
              std::size_t blockBytes = std::size_t(64) << 10) const;

private:
    std::shared_ptr<const TextSource> m_text;
    std::size_t m_textSize;
    TextEncoding m_encoding;
    SplitRule m_rule;
    // The index in segments, in order; a file that grew shares its earlier ones.
    struct Segment {
        std::shared_ptr<const LineStarts> starts;
        std::size_t count; // of its starts that are records here
    };
    std::vector<Segment> m_lineStarts;
    std::vector<std::size_t> m_segmentFirst; // first line of each segment
    std::size_t m_lineCount = 0;
    std::vector<int> m_widestFields;
    ByteSpan m_header;
    LoadNotes m_notes;

    void addSegment(std::shared_ptr<const LineStarts> starts, std::size_t count);
    // Where record i starts, and where the next record (or the text) does.
    std::pair<std::size_t, std::size_t> startAndNext(std::size_t i) const;
    // Where records first..first+count-1 start into out; past the last record,
    // where the text ends.
    void startsInto(std::size_t first, std::size_t count, std::uint64_t* out) const;
    // Bytes [begin, end) of the text as a block without records yet.
    // With buffer, bytes that must be copied go there (see TextSource::readInto).
    RowBlock blockOf(std::size_t begin, std::size_t end, std::vector<char>* buffer = nullptr) const;
    // How long the record that starts at start is, found by the rule, where
    // lines passed over (comments, blank lines) may follow it.
    std::size_t recordLength(std::size_t start) const;
    RowBlock rowsInto(std::size_t first, std::size_t count, std::vector<char>* buffer) const;
};
