/*
 * Scans a file in two halves as they are read, so that neither waits for the other. The second
 * half cannot know where the first one's last record ends, so it takes the line after its first
 * break as its start and counts the quotes before it. The first half can then be scanned on up to
 * that line, and the parity of its quotes shows whether the guessed break lay inside quotes.
 */
#include "core/load/HalfScan.h"

#include "core/load/ByteCounts.h"
#include "core/split/Quoting.h"
#include "platform/FileReader.h"

#include <algorithm>
#include <vector>

std::size_t quotesIn(const FileReader& file, std::size_t begin, std::size_t end, char quote) {
    std::vector<char> piece(std::min<std::size_t>(end - begin, std::size_t(64) << 10));
    std::size_t quotes = 0;
    for (std::size_t at = begin; at < end;) {
        const std::ptrdiff_t n = file.readAt(at, piece.data(), std::min(piece.size(), end - at));
        if (n <= 0)
            break;
        quotes += countByte(piece.data(), std::size_t(n), quote);
        at += std::size_t(n);
    }
    return quotes;
}

void FirstHalf::run() {
    scanner->start(begin);
    feeder.scanned = begin;
    feeder.feedAll(reader, false);
}

bool FirstHalf::oddQuotes() const {
    const std::size_t end = reader.readEnd();
    if (begin >= end)
        return false; // the half holds no record

    const std::size_t from = std::min(feeder.scanned, end);
    const char* data = reader.data() + (from - reader.base());
    // The two parities combine as an exclusive or: a scan that stands inside quotes with one more
    // quote unscanned gives an even total, so false.
    return scanner->insideQuotes() != (countByte(data, end - from, quote) % 2 != 0);
}

void FirstHalf::complete(const FileReader& file, std::size_t end, bool textEndsThere,
                         std::size_t chunk) {
    // A full scanner takes no more lines, so reading on would be wasted.
    if (!feeder.full && feeder.scanned < end) {
        const std::atomic<bool> go{false};
        RangeReader rest(file, nullptr, feeder.scanned, end, chunk, nullptr, go);
        rest.setStopAtNul(false);
        feeder.feedAll(rest, true);
    }
    if (textEndsThere)
        scanner->finish(std::max(feeder.scanned, end));
}

void SecondHalf::run() {
    std::size_t from, to, searched = begin;
    while (!feeder.full && reader.next(&from, &to)) {
        const bool last = reader.done();
        if (firstLine == kNone && !findFirstLine(from, to, last, &searched))
            continue;
        feeder.feedChunk(reader, to, last);
    }
    // Without a break in the half there is no line to finish here: all its bytes belong to the
    // first half's last record.
    if (firstLine != kNone && !feeder.full) {
        const std::size_t end = reader.readEnd();
        scanner->view(reader.data(), reader.base());
        feeder.full = !scanner->feed(feeder.scanned, std::max(feeder.scanned, end), end);
        scanner->finish(end);
    }
}

bool SecondHalf::findFirstLine(std::size_t from, std::size_t to, bool last, std::size_t* searched) {
    const char* data = reader.data();
    const std::size_t base = reader.base();
    const std::size_t br = base + nextBreak(data, *searched - base, to - base);
    // A CR at the end of what has been read may yet be followed by an LF.
    if (br == to || (data[br - base] == '\r' && br + 1 == to && !last)) {
        // The whole range is counted now, as the next call begins at to; the search resumes at br,
        // so a held-back CR is looked at again.
        quotesBefore += countByte(data + (from - base), to - from, quote);
        *searched = br;
        return false;
    }
    firstLine = base + lineStartAfter(data, br - base, to - base);
    // After a held-back CR at 99 with no LF at 100, firstLine equals from (100) and no bytes are
    // left to count.
    if (firstLine > from)
        quotesBefore += countByte(data + (from - base), firstLine - from, quote);
    scanner->start(firstLine);
    feeder.scanned = firstLine;
    return true;
}
