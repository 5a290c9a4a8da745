#include "core/load/MemoryLoad.h"

#include "core/load/ByteCounts.h"
#include "core/load/MemoryPolicy.h"
#include "core/split/LineBreaks.h"
#include "core/split/Quoting.h"
#include "core/work/Parallel.h"
#include "platform/FileBuffer.h"
#include "platform/FileReader.h"

#include <cstring>

namespace {

// UTF-16 text (after its byte-order mark) as UTF-8, up to its first NUL character.
std::unique_ptr<FileBuffer> utf16AsUtf8(const char* bytes, std::size_t size, bool bigEndian,
                                        std::size_t* textEnd, bool* cutAtNul) {
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        out[i / 2] = char16_t(bigEndian ? (a << 8 | b) : (b << 8 | a));
    }
    const qsizetype nul = text.indexOf(QChar(0));
    *cutAtNul = nul >= 0;
    if (nul >= 0)
        text.truncate(nul);
    const QByteArray utf8 = text.toUtf8();
    auto buffer = std::make_unique<FileBuffer>(std::size_t(utf8.size()));
    if (!utf8.isEmpty())
        std::memcpy(buffer->data(), utf8.constData(), std::size_t(utf8.size()));
    *textEnd = std::size_t(utf8.size());
    return buffer;
}

// Text in memory, its records found and measured in two ranges that meet at a
// record start, so the result does not depend on where they meet.
struct MemoryScan {
    const char* text;
    std::size_t begin;
    std::size_t end;
    SplitRule rule;
    TextEncoding encoding;
    bool countUtf8;
    std::size_t parallelThreshold;

    // Where the second range starts: a record start as the quotes' count has it,
    // which the scans confirm (they are unsure of any other).
    std::size_t split() const {
        if (end - begin < parallelThreshold)
            return end;
        if (!rule.quoted)
            return lineStartAfter(text, begin + (end - begin) / 2, end);
        // With lines passed over a quote may stand in a comment line, and they
        // and a delimiter of more bytes are cut record by record, with no scan to
        // confirm the count: one range then.
        if (rule.passesOverLines() || !rule.delimiter.oneByte())
            return end;
        const std::size_t middle = begin + (end - begin) / 2;
        const char quote = rule.quoting.quote;
        bool inQuote = countByte(text + begin, middle - begin, quote) % 2 != 0;
        for (std::size_t p = middle; p < end; ++p) {
            if (text[p] == quote)
                inQuote = !inQuote;
            else if (!inQuote && (text[p] == '\r' || text[p] == '\n'))
                return afterBreak(text, p, end);
        }
        return end;
    }

    // Scans both ranges. Where the first scan was unsure of the quotes, the
    // second range may not start a record after all: the text is then cut record
    // by record as one range.
    void run(ScanOutput& head, ScanOutput& rest, LoadProgress* progress) {
        const std::size_t at = split();
        Parallel::inParts(at < end ? 2 : 1, [&](std::size_t part) {
            if (part == 1)
                return scanRange(text, at, end, rule, encoding, countUtf8, rest, progress);
            scanRange(text, begin, at, rule, encoding, countUtf8, head, progress);
        });
        if (at < end && head.unsure) {
            head = head.afresh();
            rest = rest.afresh();
            scanRange(text, begin, end, rule, encoding, countUtf8, head, progress);
        }
    }
};

// The text read whole into buffer: where it ends, how it was cut short, and its
// first byte beyond ASCII. Nothing when cancelled.
std::optional<TextRead> readWhole(const FileReader& file, const LoadRequest& request, bool utf16,
                                  LoadProgress* progress, std::uint64_t available,
                                  FileBuffer& buffer) {
    const std::size_t size = std::size_t(file.opened().size);
    char* text = buffer.data();
    const std::size_t half = halfOf(size, request.parallelThreshold);
    std::atomic<bool> stop{false};
    RangeReader first(file, text, 0, half, request.readChunk, progress, stop);
    RangeReader second(file, text, half, size, request.readChunk, progress, stop);
    for (RangeReader* reader : {&first, &second})
        reader->setStopAtNul(!utf16);
    const std::uint64_t needed = size + MemoryPolicy::kReserve;
    MemoryPolicy::reportingTooLarge(request.path, needed, available, [&] {
        Parallel::inParts(half < size ? 2 : 1, [&](std::size_t part) {
            if (part == 1)
                return second.readAll();
            first.readAll();
            if (first.textEnds())
                stop = true;
        });
    });
    if (progress && progress->cancelled())
        return std::nullopt;
    return whatWasRead(request.path, first, second, half < size);
}

// Where the records start in text [begin, s.recordsEnd): past lines passed over and a
// header line when there is one, which s then holds.
std::size_t skipHeader(const char* text, std::size_t begin, Scanned& s) {
    const SplitRule& rule = s.rule;
    const std::size_t end = s.recordsEnd;
    if (!rule.headerLine)
        return begin;
    while (rule.passesOver(text, begin, end))
        begin = lineStartAfter(text, begin, end);
    if (begin < end) {
        s.header = {begin, recordEnd(text, begin, end, rule)};
        begin = afterBreak(text, s.header.end, end);
    }
    return begin;
}

// The text between the lines skipped at its start and the footer lines at its
// end: where it begins, and where it ends in s.
std::size_t withoutOuterLines(const char* text, std::size_t begin, const LoadRequest& request,
                              Scanned& s) {
    begin = pastLines(text, begin, s.textEnd, request.skipLines);
    s.recordsEnd = lastLinesStart(text, begin, s.textEnd, request.footerLines);
    return begin;
}

} // namespace

std::optional<Scanned> readAndScan(const FileReader& file, const LoadRequest& request,
                                   ByteOrderMark bom, LoadProgress* progress, Scanned s,
                                   std::shared_ptr<FileBuffer>& buffer) {
    const std::size_t size = std::size_t(file.opened().size);
    const std::uint64_t needed = std::uint64_t(size) + MemoryPolicy::kReserve;
    MemoryPolicy::requireRoomForText(request.path, size, s.available);
    MemoryPolicy::reportingTooLarge(request.path, needed, s.available,
                                    [&] { buffer = std::make_shared<FileBuffer>(size); });
    // The index must fit beside the text.
    s.lineLimit = MemoryPolicy::indexLimit(s.available, size, 2, s.lineLimit);
    const bool utf16 = isUtf16(bom);
    if (progress)
        progress->begin(std::uint64_t(size) * 2);
    const std::optional<TextRead> read =
        readWhole(file, request, utf16, progress, s.available, *buffer);
    if (!read)
        return std::nullopt;
    char* text = buffer->data();
    std::size_t textEnd = read->textEnd;
    s.notes.shrank = read->shrank;
    s.notes.cutAtNul = read->cutAtNul;
    std::size_t firstNonAscii = read->firstNonAscii;
    std::size_t begin = bom == ByteOrderMark::Utf8 ? 3 : 0;
    if (utf16) {
        bool cut = false;
        buffer = utf16AsUtf8(text + 2, textEnd > 2 ? textEnd - 2 : 0, bom == ByteOrderMark::Utf16Be,
                             &textEnd, &cut);
        s.notes.cutAtNul = s.notes.cutAtNul || cut;
        text = buffer->data();
        firstNonAscii = 0;
        begin = 0;
    }
    const bool nonAscii = firstNonAscii < textEnd;
    s.encoding = !nonAscii || isValidUtf8Text(text + firstNonAscii, textEnd - firstNonAscii)
                     ? TextEncoding::Utf8
                     : TextEncoding::Windows1252;
    s.textEnd = textEnd;
    s.rule = SplitRule::from(request.delimiter, request.quoted, request.commentPrefix,
                             request.headerLine, s.encoding, request.quoting);
    s.rule.skipBlankLines = !request.blankLinesAreRecords;
    if (progress)
        progress->begin(textEnd);
    s.rule.fields = std::size_t(std::max(0, request.fields));
    begin = skipHeader(text, withoutOuterLines(text, begin, request, s), s);
    s.head.lineLimit = s.rest.lineLimit = s.lineLimit;
    const bool countUtf8 = nonAscii && s.encoding == TextEncoding::Utf8;
    MemoryScan scan{
        text, begin, s.recordsEnd, s.rule, s.encoding, countUtf8, request.parallelThreshold};
    scan.run(s.head, s.rest, progress);
    if (progress && progress->cancelled())
        return std::nullopt;
    for (const ScanOutput* out : {&s.head, &s.rest}) {
        if (out->error)
            MemoryPolicy::reportingTooLarge(request.path, needed + size, s.available,
                                            [&] { std::rethrow_exception(out->error); });
    }
    return s;
}
