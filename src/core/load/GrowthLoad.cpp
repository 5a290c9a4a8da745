#include "core/file/TextSource.h"
#include "core/load/DataFileLoader.h"
#include "core/load/LineScanner.h"
#include "core/load/MemoryPolicy.h"
#include "core/load/RangeScan.h"
#include "platform/FileReader.h"
#include "platform/MemoryLimits.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

// A file's growth: the records written since it was loaded, scanned as one
// range from the last record on.

namespace {

// How many fields record i of file has, counted as the scan counts them.
std::size_t fieldsOf(const DataFile& file, std::size_t i, int columns) {
    const RowBlock block = file.rows(i, 1);
    std::vector<ByteSpan> spans(std::size_t(columns) + 1);
    bool more = false;
    const int count = block.size() ? block.cut(0, columns, spans.data(), &more) : 0;
    return more ? std::size_t(columns) + 1 : std::size_t(count);
}

// Growth whose quotes the block-at-a-time scan is unsure of is read into memory
// and cut record by record; more than this asks for a load afresh instead.
constexpr std::size_t kMostGrowthInMemory = std::size_t(64) << 20;

// Scans [start, end) of the file record by record, the text read into memory:
// the records and widths as scanRange gives them, the starts where they are in
// the file; nothing when the range is too long or cannot be read. oldEnd is
// where the text ended before: the old last record's own ordinary quotes are
// taken from the count, as that record is counted again.
std::optional<ScanOutput> scanByRecord(const FileReader& reader, std::size_t start, std::size_t end,
                                       std::size_t oldEnd, const SplitRule& rule,
                                       TextEncoding encoding, const ScanOutput& like,
                                       LoadProgress* progress) {
    if (end - start > kMostGrowthInMemory)
        return std::nullopt;
    std::vector<char> bytes(end - start);
    if (reader.readAt(start, bytes.data(), bytes.size()) != std::ptrdiff_t(bytes.size()))
        return std::nullopt;
    ScanOutput within = like.afresh();
    scanRange(bytes.data(), 0, bytes.size(), rule, encoding, encoding == TextEncoding::Utf8, within,
              progress);
    if (within.error)
        std::rethrow_exception(within.error);
    const std::size_t oldRecordEnd = recordEnd(bytes.data(), 0, oldEnd - start, rule);
    within.ordinaryQuotes -= holdsOrdinaryQuotes(bytes.data(), {0, oldRecordEnd}, rule);
    ScanOutput out = like.afresh();
    for (std::size_t i = 0; i < within.starts.size(); ++i)
        out.addLine(start + within.starts[i]);
    out.widest = std::move(within.widest);
    out.delimitedRecords = within.delimitedRecords;
    out.widerRecords = within.widerRecords;
    out.ordinaryQuotes = within.ordinaryQuotes;
    out.tooManyLines = within.tooManyLines || out.tooManyLines;
    return out;
}

} // namespace

std::shared_ptr<const DataFile> loadGrowth(const DataFile& file, LoadProgress* progress) {
    const auto* text = dynamic_cast<const FileText*>(&file.text());
    const SplitRule& rule = file.rule();
    if (!text || file.lineCount() == 0 || file.notes().cutAtNul || rule.passesOverLines() ||
        !rule.delimiter.oneByte())
        return nullptr;
    const FileReader& reader = *text->reader();
    const FileIdentity now = reader.now();
    const auto size = std::size_t(now.size);
    if (size <= file.textSize())
        return nullptr;
    TextTail tail = TextTail::of(reader, size);
    // The last record is read again: it may have been cut short by the end of
    // what was written then.
    const std::size_t last = file.lineCount() - 1;
    const auto columns = int(file.widestFields().size());
    Scanned s(columns);
    s.available = availableMemory();
    s.rule = rule;
    s.lineLimit = s.head.lineLimit =
        MemoryPolicy::indexLimit(s.available, 0, 1, kMaxLoadableLines - last);
    const std::atomic<bool> go{false};
    RangeScan scan{reader,
                   file.recordStart(last),
                   size,
                   rule,
                   file.encoding() == TextEncoding::Utf8,
                   std::size_t(1) << 20};
    scan.run(s.head, progress, go);
    if ((progress && progress->cancelled()) || !scan.validUtf8)
        return nullptr;
    s.textEnd = scan.textEnd;
    // New text whose quotes need the rule record by record is cut so.
    if (s.head.unsure) {
        auto byRecord = scanByRecord(reader, file.recordStart(last), s.textEnd, file.textSize(),
                                     rule, file.encoding(), s.head, progress);
        if (!byRecord || (progress && progress->cancelled()))
            return nullptr;
        s.head = std::move(*byRecord);
    }
    s.requireAllLines(reader.path(), kMaxLoadableLines - last);
    std::vector<int> widest = file.widestFields();
    for (std::size_t n = 0; n < widest.size(); ++n)
        widest[n] = std::max(widest[n], int(std::min<std::int64_t>(s.head.widest[n], INT_MAX / 8)));
    LoadNotes notes = file.notes();
    const std::size_t lastFields = fieldsOf(file, last, columns);
    notes.fileSize = size;
    notes.cutAtNul = s.textEnd < size;
    notes.delimitedRecords += s.head.delimitedRecords - (lastFields > 1);
    notes.widerRecords += s.head.widerRecords - (lastFields > std::size_t(columns));
    notes.ordinaryQuotes += s.head.ordinaryQuotes;
    return file.grown(std::make_shared<FileText>(text->reader(), s.textEnd, now, std::move(tail),
                                                 text->blockSize()),
                      s.textEnd, 1, std::move(s.head.starts), std::move(widest), notes);
}
