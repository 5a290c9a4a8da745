/*
 * Reads and scans ranges of the file afresh, checking for UTF-8 on the way when lengths are
 * counted in characters. The text is divided at a record start already known, so both sides can
 * run at once, each filling its own output. The end of the text must be known from the first
 * reading.
 */
#include "core/load/RangeScan.h"

#include "core/load/ByteCounts.h"
#include "core/load/MemoryPolicy.h"
#include "core/work/Parallel.h"
#include "platform/FileReader.h"

void RangeScan::run(ScanOutput& out, LoadProgress* progress, const std::atomic<bool>& stop) {
    auto scanner = makePieceScanner(rule.delimiter.scanByte(), rule.quoted, rule.quoting, countUtf8,
                                    out, rule.fields > 0);
    RangeReader reader(file, nullptr, begin, end, chunk, progress, stop);
    reader.setStopAtNul(true);
    Feeder feeder{*scanner, begin};
    scanner->start(begin);
    std::size_t from, to, checked = begin;
    while (!feeder.full && reader.next(&from, &to)) {
        // The range's end needs no byte held back: it is a record start or the end of the text.
        const bool whole = to == end || reader.done();
        feeder.feedChunk(reader, to, whole);
        if (countUtf8 && validUtf8) {
            const char* at = reader.data() + (checked - reader.base());
            // A character cut by the chunk's end waits for the next chunk; its bytes, three at
            // most, stay within the kKeep bytes the reader retains.
            const std::size_t upTo = whole ? to : checked + wholeUtf8(at, to - checked);
            // A character cut short at the text's end is not yet written.
            validUtf8 =
                whole ? isValidUtf8Text(at, upTo - checked) : isValidUtf8(at, upTo - checked);
            checked = upTo;
        }
    }
    textEnd = reader.readEnd();
    if (!feeder.full)
        scanner->finish(textEnd);
}

bool rescan(const FileReader& file, std::size_t begin, std::size_t at, const SplitRule& rule,
            bool countUtf8, std::size_t chunk, LoadProgress* progress, Scanned& s) {
    s = s.withoutScan();
    if (progress)
        progress->begin(s.textEnd - begin);
    const std::atomic<bool> go{false};
    RangeScan head{file, begin, at, rule, countUtf8, chunk};
    RangeScan rest{file, at, s.textEnd, rule, countUtf8, chunk};
    MemoryPolicy::reportingTooLarge(file.path(), s.textEnd, s.available, [&] {
        Parallel::inParts(at < s.textEnd ? 2 : 1, [&](std::size_t part) {
            part == 0 ? head.run(s.head, progress, go) : rest.run(s.rest, progress, go);
        });
    });
    // False also means cancelled, so callers must ask progress before taking it as text that is
    // not UTF-8.
    if (progress && progress->cancelled())
        return false;
    s.encoding = TextEncoding::Utf8;
    return head.validUtf8 && rest.validUtf8;
}
