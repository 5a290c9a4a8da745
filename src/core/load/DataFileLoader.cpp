#include "core/load/DataFileLoader.h"

#include "core/file/TextSource.h"
#include "core/load/LineScanner.h"
#include "platform/FileBuffer.h"
#include "platform/FileReader.h"
#include "platform/MemoryLimits.h"
#include "platform/PlatformError.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <thread>
#if QUORVEL_X86
#include <emmintrin.h>
#endif

namespace {

// Room left for everything but the records' index: the program, its grid and
// the blocks it reads.
constexpr std::uint64_t kMemoryReserve = std::uint64_t(48) << 20;
constexpr std::size_t kNone = std::size_t(-1);
// Bytes of one chunk kept in front of the next: a CR's LF, and the start of a
// UTF-8 sequence cut by the chunk's end.
constexpr std::size_t kKeep = 4;
// The most a header line may take to be found at the start of a file read in
// pieces.
constexpr std::size_t kHeaderRoom = std::size_t(1) << 20;

// How many records each of parts of an index may hold in the memory left beside
// held bytes and the reserve, a record taking four bytes; at most most.
std::size_t indexLimit(std::uint64_t available, std::uint64_t held, unsigned parts,
                       std::size_t most) {
    const std::uint64_t needed = held + kMemoryReserve;
    const std::uint64_t spare = available > needed ? available - needed : 0;
    return std::size_t(std::min<std::uint64_t>(most, spare / parts / sizeof(std::uint32_t)));
}

bool hasNonAscii(const char* p, std::size_t n) {
    std::size_t i = 0;
#if QUORVEL_X86
    __m128i acc = _mm_setzero_si128();
    for (; i + 64 <= n; i += 64) {
        const auto* q = reinterpret_cast<const __m128i*>(p + i);
        acc = _mm_or_si128(
            acc, _mm_or_si128(_mm_or_si128(_mm_loadu_si128(q), _mm_loadu_si128(q + 1)),
                              _mm_or_si128(_mm_loadu_si128(q + 2), _mm_loadu_si128(q + 3))));
    }
    for (; i + 16 <= n; i += 16)
        acc = _mm_or_si128(acc, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
    if (_mm_movemask_epi8(acc) != 0)
        return true;
#endif
    for (; i < n; ++i) {
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return true;
    }
    return false;
}

std::size_t countQuotes(const char* p, std::size_t n) {
    std::size_t count = 0;
    std::size_t i = 0;
#if QUORVEL_X86
    const __m128i quote = _mm_set1_epi8('"');
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        count += std::size_t(bitCount(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote)))));
    }
#endif
    for (; i < n; ++i)
        count += p[i] == '"';
    return count;
}

// How many quotes the file's bytes [begin, end) hold (what could be read of them).
std::size_t quotesIn(const FileReader& file, std::size_t begin, std::size_t end) {
    std::vector<char> piece(std::min<std::size_t>(end - begin, std::size_t(64) << 10));
    std::size_t quotes = 0;
    for (std::size_t at = begin; at < end;) {
        const std::ptrdiff_t n = file.readAt(at, piece.data(), std::min(piece.size(), end - at));
        if (n <= 0)
            break;
        quotes += countQuotes(piece.data(), std::size_t(n));
        at += std::size_t(n);
    }
    return quotes;
}

// How much of p[0, n) is whole UTF-8 sequences: all of it, unless its last bytes
// begin a sequence that goes on past n.
std::size_t wholeUtf8(const char* p, std::size_t n) {
    for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
        const auto c = static_cast<unsigned char>(p[n - back]);
        if (c < 0x80)
            return n;
        if (c >= 0xC0) {
            const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            return length > back ? n - back : n;
        }
    }
    return n;
}

// Reads one range of the file a chunk at a time, noting the first NUL (where
// the text ends) and the first chunk with a byte above 0x7F. The chunks land in
// the text at their own offsets when there is a text in memory; otherwise in a
// window reused from chunk to chunk that keeps the last bytes of the one before.
class RangeReader {
public:
    // Chunks are small enough to be scanned while they are still in the cache.
    RangeReader(const FileReader& file, char* text, std::size_t begin, std::size_t end,
                std::size_t chunk, LoadProgress* progress, const std::atomic<bool>& stop)
        : m_file(file), m_text(text), m_begin(begin), m_end(end),
          m_chunk(std::max<std::size_t>(1, chunk)), m_progress(progress), m_stop(stop),
          m_readEnd(begin), m_base(begin) {}

    // UTF-16 text holds NUL bytes that do not end it.
    void setStopAtNul(bool stopAtNul) { m_stopAtNul = stopAtNul; }

    // The next chunk [*from, *to), cut at a NUL. False when the range is done.
    bool next(std::size_t* from, std::size_t* to) {
        while (!m_done && m_readEnd < m_end) {
            if (m_stop.load(std::memory_order_relaxed) || (m_progress && m_progress->cancelled()))
                break;
            const std::size_t wanted = std::min(m_chunk, m_end - m_readEnd);
            char* into = room();
            const std::ptrdiff_t n = m_file.readAt(m_readEnd, into, wanted);
            if (n <= 0) {
                // A failure, or the file has shrunk since it was measured.
                m_error = n < 0 ? errno : 0;
                m_shrank = n == 0;
                m_textEnds = true;
                break;
            }
            if (std::size_t(n) < wanted) {
                m_shrank = true;
                m_textEnds = true;
                m_done = true;
            }
            *from = m_readEnd;
            m_readEnd += std::size_t(n);
            if (m_progress)
                m_progress->advance(std::size_t(n));
            const void* nul = m_stopAtNul ? std::memchr(into, 0, std::size_t(n)) : nullptr;
            if (nul) {
                m_readEnd = *from + std::size_t(static_cast<const char*>(nul) - into);
                m_textEnds = true;
                m_cutAtNul = true;
                m_done = true;
            }
            *to = m_readEnd;
            noteChunk(into, *from, *to);
            return true;
        }
        m_done = true;
        return false;
    }

    // Byte x of what has been read (the latest chunk and the kKeep bytes before
    // it) is data()[x - base()].
    const char* data() const { return m_text ? m_text : m_window.data(); }
    std::size_t base() const { return m_text ? 0 : m_base; }
    std::size_t end() const { return m_end; }

    // Where the text read so far ends.
    std::size_t readEnd() const { return m_readEnd; }
    // Whether the text ends within the range: at a NUL, or where the file did.
    bool textEnds() const { return m_textEnds; }
    // Whether no more is to come from this range.
    bool done() const { return m_done; }
    std::size_t firstNonAscii() const { return m_firstNonAscii; }
    int error() const { return m_error; }
    // Whether the text ends at a NUL, or because the file ended before its size.
    bool cutAtNul() const { return m_cutAtNul; }
    bool shrank() const { return m_shrank; }

private:
    char* room() {
        if (m_text)
            return m_text + m_readEnd;
        const std::size_t keep = std::min(kKeep, m_readEnd - m_begin);
        if (m_window.empty())
            m_window.resize(kKeep + m_chunk);
        if (keep > 0)
            std::memmove(m_window.data(), m_window.data() + (m_readEnd - m_base) - keep, keep);
        m_base = m_readEnd - keep;
        return m_window.data() + keep;
    }

    void noteChunk(const char* p, std::size_t from, std::size_t to) {
        const std::size_t n = to - from;
        if (m_firstNonAscii == kNone && hasNonAscii(p, n))
            m_firstNonAscii = from;
    }

    const FileReader& m_file;
    char* m_text;
    std::size_t m_begin;
    std::size_t m_end;
    std::size_t m_chunk;
    LoadProgress* m_progress;
    const std::atomic<bool>& m_stop;
    std::size_t m_readEnd;
    std::size_t m_base;
    std::vector<char> m_window;
    std::size_t m_firstNonAscii = kNone;
    int m_error = 0;
    bool m_stopAtNul = true;
    bool m_cutAtNul = false;
    bool m_shrank = false;
    bool m_textEnds = false;
    bool m_done = false;
};

// Feeds a scanner what a reader reads, chunk after chunk. The scan stops one
// byte short of what has been read, so that a CR can see whether an LF follows,
// unless the text ends there (or, with wholeEnd, the range does).
struct Feeder {
    PieceScanner& scanner;
    std::size_t scanned = 0;
    bool full = false; // the line limit was reached

    void feedAll(RangeReader& reader, bool wholeEnd) {
        std::size_t from, to;
        while (!full && reader.next(&from, &to))
            feedChunk(reader, to, reader.done() || (wholeEnd && to == reader.end()));
    }
    void feedChunk(const RangeReader& reader, std::size_t to, bool whole) {
        scanner.view(reader.data(), reader.base());
        const std::size_t upTo = whole ? to : to - 1;
        full = !scanner.feed(scanned, std::max(scanned, upTo), to);
        scanned = std::max(scanned, upTo);
    }
};

// The first half of a file, read and scanned at once.
struct FirstHalf {
    RangeReader reader;
    std::unique_ptr<PieceScanner> scanner;
    std::size_t begin = 0; // past a byte-order mark and a header line
    Feeder feeder{*scanner};

    void run() {
        scanner->start(begin);
        feeder.scanned = begin;
        feeder.feedAll(reader, false);
    }

    // Whether an odd number of quotes lies in what was read: the scan's count
    // and the byte or so read and not yet scanned. The text before begin, a
    // byte-order mark and a header line that closes its quotes, holds an even
    // number; a header line that runs on past the half has its part counted.
    bool oddQuotes(const FileReader& file) const {
        const std::size_t end = reader.readEnd();
        if (begin >= end)
            return quotesIn(file, 0, end) % 2 != 0;
        const std::size_t from = std::min(feeder.scanned, end);
        const char* data = reader.data() + (from - reader.base());
        return scanner->insideQuotes() != (countQuotes(data, end - from) % 2 != 0);
    }

    // Scans on to end (a line start, or the end of the text), reading again
    // what lies past the half.
    void complete(const FileReader& file, std::size_t end, bool textEndsThere, std::size_t chunk) {
        if (!feeder.full && feeder.scanned < end) {
            const std::atomic<bool> go{false};
            RangeReader rest(file, nullptr, feeder.scanned, end, chunk, nullptr, go);
            rest.setStopAtNul(false);
            feeder.feedAll(rest, true);
        }
        if (textEndsThere)
            scanner->finish(std::max(feeder.scanned, end));
    }
};

// The second half: its lines start after the first break in it; everything
// before that belongs to the last line of the first half. With quoting that
// break may lie inside quotes: the scan takes it for a record's end all the
// same, and the load checks that guess once the quotes before it are counted.
struct SecondHalf {
    RangeReader reader;
    std::unique_ptr<PieceScanner> scanner;
    std::size_t begin;
    std::size_t firstLine = kNone;
    std::size_t quotesBefore = 0; // before firstLine, within the half
    Feeder feeder{*scanner};

    void run() {
        std::size_t from, to, searched = begin;
        while (!feeder.full && reader.next(&from, &to)) {
            const bool last = reader.done();
            if (firstLine == kNone && !findFirstLine(from, to, last, &searched))
                continue;
            feeder.feedChunk(reader, to, last);
        }
        if (firstLine != kNone && !feeder.full) {
            const std::size_t end = reader.readEnd();
            scanner->view(reader.data(), reader.base());
            feeder.full = !scanner->feed(feeder.scanned, std::max(feeder.scanned, end), end);
            scanner->finish(end);
        }
    }

private:
    bool findFirstLine(std::size_t from, std::size_t to, bool last, std::size_t* searched) {
        const char* data = reader.data();
        const std::size_t base = reader.base();
        const std::size_t br = base + nextBreak(data, *searched - base, to - base);
        // A CR at the end of what has been read may yet be followed by an LF.
        if (br == to || (data[br - base] == '\r' && br + 1 == to && !last)) {
            quotesBefore += countQuotes(data + (from - base), to - from);
            *searched = br;
            return false;
        }
        firstLine = base + lineStartAfter(data, br - base, to - base);
        if (firstLine > from)
            quotesBefore += countQuotes(data + (from - base), firstLine - from);
        scanner->start(firstLine);
        feeder.scanned = firstLine;
        return true;
    }
};

[[noreturn]] void throwTooLarge(const QString& path, std::uint64_t needed,
                                std::uint64_t available) {
    throw PlatformError::cannotOpen(
        path, QStringLiteral("The file is too large for the memory available (%1 MB needed, %2 MB "
                             "free)")
                  .arg((needed >> 20) + 1)
                  .arg(available >> 20));
}

[[noreturn]] void throwTooManyLines(const QString& path) {
    throw PlatformError::cannotOpen(
        path, QStringLiteral("The file has more than %1 lines, more than can be shown")
                  .arg(kMaxLoadableLines));
}

ByteOrderMark peekByteOrderMark(const FileReader& file) {
    char start[3] = {0, 0, 0};
    const std::ptrdiff_t n = file.readAt(0, start, sizeof start);
    return byteOrderMarkOf(QByteArrayView(start, n > 0 ? qsizetype(n) : 0));
}

// What is found of a load on the way, whichever way it went.
struct Scanned {
    ScanOutput head, rest;
    std::size_t textEnd = 0;
    TextEncoding encoding = TextEncoding::Utf8;
    SplitRule rule;
    ByteSpan header{kNone, kNone};
    LoadNotes notes;
    std::size_t lineLimit = 0;
    std::uint64_t available = 0;

    explicit Scanned(int columns) : head(columns), rest(columns) {}
};

// What a thread throws is kept for the one that waits for it.
template <typename Work> void guarded(std::exception_ptr& failure, Work&& work) {
    try {
        work();
    } catch (...) {
        failure = std::current_exception();
    }
}

// Runs first in this thread and second in another when there is one.
template <typename First, typename Second>
std::exception_ptr bothAtOnce(bool two, First&& first, Second&& second) {
    std::exception_ptr failure, secondFailure;
    std::thread other;
    if (two)
        other = std::thread([&] { guarded(secondFailure, second); });
    guarded(failure, first);
    if (other.joinable())
        other.join();
    return failure ? failure : secondFailure;
}

// Memory that runs out on the way is reported as a file too large.
void rethrow(const std::exception_ptr& failure, const QString& path, std::uint64_t needed,
             std::uint64_t available) {
    if (!failure)
        return;
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        throwTooLarge(path, needed, available);
    }
}

// A range of the file read again and scanned with what the first reading found
// out: the encoding, and the quote that never closes.
struct RangeScan {
    const FileReader& file;
    std::size_t begin, end;
    const SplitRule& rule;
    bool countUtf8;
    std::size_t chunk;
    bool validUtf8 = true;
    std::size_t textEnd = 0; // where the text read ends: at end, or where a NUL stands

    void run(ScanOutput& out, LoadProgress* progress, const std::atomic<bool>& stop) {
        auto scanner = makePieceScanner(rule.delimiter.scanByte(), rule.quoted, countUtf8, out,
                                        rule.literalQuote);
        RangeReader reader(file, nullptr, begin, end, chunk, progress, stop);
        reader.setStopAtNul(true);
        Feeder feeder{*scanner, begin};
        scanner->start(begin);
        std::size_t from, to, checked = begin;
        while (!feeder.full && reader.next(&from, &to)) {
            const bool whole = to == end || reader.done();
            feeder.feedChunk(reader, to, whole);
            if (countUtf8 && validUtf8) {
                const char* at = reader.data() + (checked - reader.base());
                const std::size_t upTo = whole ? to : checked + wholeUtf8(at, to - checked);
                validUtf8 = isValidUtf8(at, upTo - checked);
                checked = upTo;
            }
        }
        textEnd = reader.readEnd();
        if (!feeder.full)
            scanner->finish(textEnd);
    }
};

// A load's findings without its scan results, for a scan afresh.
Scanned withoutScan(const Scanned& s) {
    Scanned fresh(int(s.head.widest.size()));
    fresh.textEnd = s.textEnd;
    fresh.encoding = s.encoding;
    fresh.rule = s.rule;
    fresh.header = s.header;
    fresh.notes = s.notes;
    fresh.lineLimit = fresh.head.lineLimit = fresh.rest.lineLimit = s.lineLimit;
    fresh.available = s.available;
    return fresh;
}

// Scans [begin, s.textEnd) again from the file, in two ranges that meet at at (a
// record start), into s. With countUtf8 lengths count characters of UTF-8 and
// the text is checked to be UTF-8: false when it is not (or the work was
// cancelled), s then holding nothing of use.
bool rescan(const FileReader& file, std::size_t begin, std::size_t at, const SplitRule& rule,
            bool countUtf8, std::size_t chunk, LoadProgress* progress, Scanned& s) {
    s = withoutScan(s);
    if (progress)
        progress->begin(s.textEnd - begin);
    const std::atomic<bool> go{false};
    RangeScan head{file, begin, at, rule, countUtf8, chunk};
    RangeScan rest{file, at, s.textEnd, rule, countUtf8, chunk};
    const std::exception_ptr failure = bothAtOnce(
        at < s.textEnd, [&] { head.run(s.head, progress, go); },
        [&] { rest.run(s.rest, progress, go); });
    rethrow(failure, file.path(), s.textEnd, s.available);
    if (progress && progress->cancelled())
        return false;
    s.encoding = TextEncoding::Utf8;
    return head.validUtf8 && rest.validUtf8;
}

// The first record of a file read in pieces when it is a header line: where
// the records after it start, or nothing when it is longer than kHeaderRoom or
// leaves a quote open.
std::optional<std::size_t> headerOf(const FileReader& file, std::size_t begin, std::size_t size,
                                    SplitRule& rule, ByteSpan* header, bool* validUtf8) {
    std::vector<char> start(std::min(size, kHeaderRoom));
    const std::ptrdiff_t n = file.readAt(0, start.data(), start.size());
    if (n < 0)
        return std::nullopt;
    auto held = std::size_t(n);
    // The text ends at a NUL, or where the file does.
    const void* nul = held > 0 ? std::memchr(start.data(), 0, held) : nullptr;
    const bool textEndsHere = nul || held == size;
    if (nul)
        held = std::size_t(static_cast<const char*>(nul) - start.data());
    if (begin >= held)
        return begin;
    SplitRule probe = rule;
    const std::size_t end = recordEndClosingQuotes(start.data(), begin, held, probe);
    // Past a CR at the end of what was read an LF may follow.
    if (probe.literalQuote != rule.literalQuote || (!textEndsHere && end + 1 >= held))
        return std::nullopt;
    *header = {begin, end};
    *validUtf8 = isValidUtf8(start.data() + begin, end - begin);
    return afterBreak(start.data(), end, held);
}

// Where the last quote of the file's first end bytes is; kNone when there is none.
std::size_t lastQuoteIn(const FileReader& file, std::size_t end) {
    std::vector<char> piece(std::size_t(64) << 10);
    while (end > 0) {
        const std::size_t begin = end - std::min(end, piece.size());
        const std::ptrdiff_t n = file.readAt(begin, piece.data(), end - begin);
        if (n != std::ptrdiff_t(end - begin))
            return kNone; // the file has changed since it was read
        if (const void* quote = memrchr(piece.data(), '"', std::size_t(n)))
            return begin + std::size_t(static_cast<const char*>(quote) - piece.data());
        end = begin;
    }
    return kNone;
}

// Reads the file in pieces, both halves at once, scanning them as they arrive;
// only the index and the widths are kept. Nothing when cancelled. The text is
// ASCII-compatible and split at one ASCII byte, without comment lines.
std::optional<Scanned> scanWhileReading(const FileReader& file, const LoadRequest& request,
                                        std::size_t textBegin, LoadProgress* progress, Scanned s) {
    const std::size_t size = std::size_t(file.opened().size);
    const int columns = int(s.head.widest.size());
    const char delimiter = DelimiterBytes::from(request.delimiter, TextEncoding::Utf8).scanByte();
    s.rule = SplitRule::from(request.delimiter, request.quoted, QString(), request.headerLine,
                             TextEncoding::Utf8);
    std::size_t begin = textBegin;
    bool headerUtf8 = true; // the records are checked when they are scanned again
    if (request.headerLine) {
        const auto after = headerOf(file, textBegin, size, s.rule, &s.header, &headerUtf8);
        if (!after)
            return std::nullopt;
        begin = *after;
    }
    if (progress)
        progress->begin(size);
    const std::size_t chunk = request.readChunk;
    const std::size_t half = size >= request.parallelThreshold ? size / 2 : size;
    std::atomic<bool> stop{false};
    FirstHalf first{RangeReader(file, nullptr, 0, half, chunk, progress, stop),
                    makePieceScanner(delimiter, request.quoted, false, s.head)};
    first.begin = begin;
    SecondHalf second{RangeReader(file, nullptr, half, size, chunk, progress, stop),
                      makePieceScanner(delimiter, request.quoted, false, s.rest), half};
    std::exception_ptr failure = bothAtOnce(
        half < size,
        [&] {
            first.run();
            if (first.reader.textEnds())
                stop = true; // nothing after the first half's end is text
        },
        [&] { second.run(); });
    rethrow(failure, request.path, size, s.available);
    if (progress && progress->cancelled())
        return std::nullopt;
    if (const int error = first.reader.error() ? first.reader.error() : second.reader.error())
        throw PlatformError::cannotOpen(request.path, systemReason(error));

    const bool secondCounts = !first.reader.textEnds() && half < size;
    s.textEnd = secondCounts ? second.reader.readEnd() : first.reader.readEnd();
    s.notes.shrank = first.reader.shrank() || (secondCounts && second.reader.shrank());
    s.notes.cutAtNul = first.reader.cutAtNul() || (secondCounts && second.reader.cutAtNul());
    std::size_t firstNonAscii = first.reader.firstNonAscii();
    if (secondCounts)
        firstNonAscii = std::min(firstNonAscii, second.reader.firstNonAscii());
    const bool secondHasLines =
        secondCounts && second.firstLine != kNone && second.firstLine < s.textEnd;
    // The parity of the quotes, from the scans: the first half's, and the
    // second's before and after its first line start.
    const bool oddBeforeSecond =
        request.quoted && (first.oddQuotes(file) != (second.quotesBefore % 2 != 0));
    const bool oddQuotes =
        request.quoted &&
        (secondCounts ? oddBeforeSecond != second.scanner->insideQuotes() : first.oddQuotes(file));
    // A text that ends inside quotes has an odd number of them; its last quote is
    // then an ordinary character.
    if (oddQuotes)
        s.rule.literalQuote = lastQuoteIn(file, s.textEnd);
    // What was scanned while read holds unless quotes upset it: the text ends
    // inside quotes, or the second half began inside quotes. A scan stopped by
    // the line limit counted only some of them.
    const bool counted = !first.feeder.full && !second.feeder.full;
    const bool secondStartsRecord = !request.quoted || !secondHasLines || !oddBeforeSecond;
    const bool quotesHold = counted && secondStartsRecord && !oddQuotes;
    const bool nonAscii = firstNonAscii < s.textEnd;
    if (quotesHold) {
        // The first half's last line runs on into the second half.
        failure = nullptr;
        guarded(failure, [&] {
            first.complete(file, secondHasLines ? second.firstLine : s.textEnd, !secondHasLines,
                           chunk);
        });
        rethrow(failure, request.path, size, s.available);
        if (!secondHasLines)
            s.rest = ScanOutput(columns);
        if (!nonAscii)
            return s;
    }
    // Read again: for lengths in characters of UTF-8, or as the quotes now known
    // cut it. Text that is no UTF-8 after all is Windows-1252 and counted in bytes.
    const bool splitHolds =
        secondHasLines && secondStartsRecord &&
        (s.rule.literalQuote == kNone || s.rule.literalQuote >= second.firstLine);
    Scanned again = withoutScan(s);
    if (rescan(file, begin, splitHolds ? second.firstLine : s.textEnd, s.rule, nonAscii, chunk,
               progress, again) &&
        headerUtf8)
        return again;
    if (progress && progress->cancelled())
        return std::nullopt;
    if (!quotesHold) {
        rescan(file, begin, splitHolds ? second.firstLine : s.textEnd, s.rule, false, chunk,
               progress, s);
        if (progress && progress->cancelled())
            return std::nullopt;
    }
    s.encoding = TextEncoding::Windows1252;
    return s;
}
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

// Where the first record after at starts, at is inside quotes or not.
std::size_t recordStartAfter(const char* text, std::size_t at, std::size_t end, bool inQuote,
                             std::size_t literalQuote) {
    for (std::size_t p = at; p < end; ++p) {
        if (text[p] == '"' && p != literalQuote)
            inQuote = !inQuote;
        else if (!inQuote && (text[p] == '\r' || text[p] == '\n'))
            return afterBreak(text, p, end);
    }
    return end;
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

    std::size_t split() const {
        if (end - begin < parallelThreshold)
            return end;
        if (!rule.quoted)
            return lineStartAfter(text, begin + (end - begin) / 2, end);
        // With comments a quote may stand in a comment line: one range then.
        if (!rule.commentPrefix.isEmpty())
            return end;
        const std::size_t middle = begin + (end - begin) / 2;
        std::size_t quotes = countQuotes(text + begin, middle - begin);
        quotes -= rule.literalQuote >= begin && rule.literalQuote < middle;
        return recordStartAfter(text, middle, end, quotes % 2 != 0, rule.literalQuote);
    }

    // Scans both ranges; the rule takes the literal quote should the last record
    // leave one open.
    void run(ScanOutput& head, ScanOutput& rest, LoadProgress* progress) {
        const std::size_t at = split();
        SplitRule restRule = rule;
        std::thread other;
        if (at < end)
            other = std::thread(
                [&] { scanRange(text, at, end, restRule, encoding, countUtf8, rest, progress); });
        scanRange(text, begin, at, rule, encoding, countUtf8, head, progress);
        if (other.joinable())
            other.join();
        if (at < end)
            rule.literalQuote = restRule.literalQuote;
    }
};

// How much memory the index of all records would take, judged from the part of
// the text indexed before the limit was reached.
std::uint64_t indexNeeded(const Scanned& s) {
    std::uint64_t lines = 0, covered = 0;
    for (const ScanOutput* out : {&s.head, &s.rest}) {
        if (out->starts.empty())
            continue;
        lines += out->starts.size();
        covered += out->starts[out->starts.size() - 1] - out->starts[0];
    }
    return kMemoryReserve +
           lines * sizeof(std::uint32_t) * s.textEnd / std::max<std::uint64_t>(1, covered);
}

std::shared_ptr<const DataFile> dataFileOf(Scanned s, std::shared_ptr<const FileReader> file,
                                           std::shared_ptr<FileBuffer> buffer,
                                           std::size_t readBlock) {
    const QString& path = file->path();
    if (s.head.tooManyLines || s.rest.tooManyLines ||
        s.head.starts.size() + s.rest.starts.size() > kMaxLoadableLines) {
        if (s.lineLimit < kMaxLoadableLines)
            throwTooLarge(path, indexNeeded(s), s.available);
        throwTooManyLines(path);
    }
    std::vector<int> widest(s.head.widest.size(), 0);
    for (std::size_t n = 0; n < widest.size(); ++n) {
        const std::int64_t w = std::max(s.head.widest[n], s.rest.widest[n]);
        widest[n] = int(std::min<std::int64_t>(w, INT_MAX / 8));
    }
    s.notes.delimitedRecords = s.head.delimitedRecords + s.rest.delimitedRecords;
    s.notes.widerRecords = s.head.widerRecords + s.rest.widerRecords;
    std::vector<LineStarts> segments;
    segments.push_back(std::move(s.head.starts));
    segments.push_back(std::move(s.rest.starts));
    std::shared_ptr<const TextSource> text;
    if (buffer)
        text = std::make_shared<MemoryText>(std::move(buffer), s.textEnd);
    else
        text = std::make_shared<FileText>(file, s.textEnd, file->opened(), readBlock);
    return std::make_shared<const DataFile>(std::move(text), s.textEnd, s.encoding, s.rule,
                                            std::move(segments), std::move(widest), s.header,
                                            s.notes);
}

// Reads the whole text into memory, both halves at once, then scans it: for
// UTF-16 text, comment lines and delimiters of more than one byte. Nothing when
// cancelled.
std::optional<Scanned> readAndScan(const FileReader& file, const LoadRequest& request,
                                   ByteOrderMark bom, LoadProgress* progress, Scanned s,
                                   std::shared_ptr<FileBuffer>& buffer) {
    const std::size_t size = std::size_t(file.opened().size);
    if (std::uint64_t(size) + kMemoryReserve > s.available)
        throwTooLarge(request.path, size + kMemoryReserve, s.available);
    try {
        buffer = std::make_shared<FileBuffer>(size);
    } catch (const std::bad_alloc&) {
        throwTooLarge(request.path, size + kMemoryReserve, s.available);
    }
    // The index must fit beside the text.
    s.lineLimit = indexLimit(s.available, size, 2, s.lineLimit);
    const bool utf16 = isUtf16(bom);
    if (progress)
        progress->begin(std::uint64_t(size) * 2);
    char* text = buffer->data();
    const std::size_t half = size >= request.parallelThreshold ? size / 2 : size;
    std::atomic<bool> stop{false};
    RangeReader first(file, text, 0, half, request.readChunk, progress, stop);
    RangeReader second(file, text, half, size, request.readChunk, progress, stop);
    const auto readAll = [](RangeReader& reader) {
        std::size_t from, to;
        while (reader.next(&from, &to)) {
        }
    };
    for (RangeReader* reader : {&first, &second})
        reader->setStopAtNul(!utf16);
    const std::exception_ptr failure = bothAtOnce(
        half < size,
        [&] {
            readAll(first);
            if (first.textEnds())
                stop = true;
        },
        [&] { readAll(second); });
    rethrow(failure, request.path, size + kMemoryReserve, s.available);
    if (progress && progress->cancelled())
        return std::nullopt;
    if (const int error = first.error() ? first.error() : second.error())
        throw PlatformError::cannotOpen(request.path, systemReason(error));

    const bool secondCounts = !first.textEnds() && half < size;
    std::size_t textEnd = secondCounts ? second.readEnd() : first.readEnd();
    s.notes.shrank = first.shrank() || (secondCounts && second.shrank());
    s.notes.cutAtNul = first.cutAtNul() || (secondCounts && second.cutAtNul());
    std::size_t firstNonAscii = first.firstNonAscii();
    if (secondCounts)
        firstNonAscii = std::min(firstNonAscii, second.firstNonAscii());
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
    s.encoding = !nonAscii || isValidUtf8(text + firstNonAscii, textEnd - firstNonAscii)
                     ? TextEncoding::Utf8
                     : TextEncoding::Windows1252;
    s.textEnd = textEnd;
    s.rule = SplitRule::from(request.delimiter, request.quoted, request.commentPrefix,
                             request.headerLine, s.encoding);
    if (progress)
        progress->begin(textEnd);
    SplitRule& rule = s.rule;
    if (rule.quoted && rule.commentPrefix.isEmpty()) {
        // A text that ends inside quotes has an odd number of them; its last
        // quote is then an ordinary character.
        if (countQuotes(text + begin, textEnd - begin) % 2 != 0)
            rule.literalQuote = std::size_t(
                static_cast<const char*>(memrchr(text + begin, '"', textEnd - begin)) - text);
    }
    if (rule.headerLine) {
        while (rule.isComment(text, begin, textEnd))
            begin = lineStartAfter(text, begin, textEnd);
        if (begin < textEnd) {
            s.header = {begin, recordEndClosingQuotes(text, begin, textEnd, rule)};
            begin = afterBreak(text, s.header.end, textEnd);
        }
    }
    s.head.lineLimit = s.rest.lineLimit = s.lineLimit;
    const bool countUtf8 = nonAscii && s.encoding == TextEncoding::Utf8;
    MemoryScan scan{text, begin, textEnd, rule, s.encoding, countUtf8, request.parallelThreshold};
    scan.run(s.head, s.rest, progress);
    rule.literalQuote = scan.rule.literalQuote;
    if (progress && progress->cancelled())
        return std::nullopt;
    for (const ScanOutput* out : {&s.head, &s.rest}) {
        if (out->error)
            rethrow(out->error, request.path, size + kMemoryReserve + size, s.available);
    }
    return s;
}

} // namespace

std::shared_ptr<const DataFile> loadDataFile(const LoadRequest& request, LoadProgress* progress) {
    const QString& path = request.path;
    auto file = std::make_shared<const FileReader>(path);
    const int columns = std::max(1, request.measuredColumns);
    Scanned s(columns);
    s.notes.fileSize = std::size_t(file->opened().size);
    s.available = availableMemory();
    // The index of each half may take half of what is left.
    s.lineLimit = indexLimit(s.available, 0, 2, kMaxLoadableLines);
    s.head.lineLimit = s.rest.lineLimit = s.lineLimit;
    if (request.sizeTaken)
        request.sizeTaken();

    const ByteOrderMark bom = peekByteOrderMark(*file);
    // A delimiter of one ASCII character is the same byte in every encoding the
    // file may turn out to have, so such a file is scanned while it is read.
    const bool inPieces = DelimiterBytes::from(request.delimiter, TextEncoding::Utf8).oneByte() &&
                          request.commentPrefix.isEmpty() && !isUtf16(bom);
    std::optional<Scanned> scanned;
    std::shared_ptr<FileBuffer> buffer;
    if (inPieces)
        scanned = scanWhileReading(*file, request, bom == ByteOrderMark::Utf8 ? 3 : 0, progress,
                                   withoutScan(s));
    if (!inPieces || (!scanned && !(progress && progress->cancelled())))
        scanned = readAndScan(*file, request, bom, progress, std::move(s), buffer);
    if (!scanned)
        return nullptr;
    return dataFileOf(std::move(*scanned), std::move(file), std::move(buffer), request.readBlock);
}

namespace {

// How many fields record i of file has, counted as the scan counts them.
std::size_t fieldsOf(const DataFile& file, std::size_t i, int columns) {
    const RowBlock block = file.rows(i, 1);
    std::vector<ByteSpan> spans(std::size_t(columns) + 1);
    bool more = false;
    const int count = block.size() ? block.cut(0, columns, spans.data(), &more) : 0;
    return more ? std::size_t(columns) + 1 : std::size_t(count);
}

} // namespace

std::shared_ptr<const DataFile> loadGrowth(const DataFile& file, LoadProgress* progress) {
    const auto* text = dynamic_cast<const FileText*>(&file.text());
    const SplitRule& rule = file.rule();
    if (!text || file.lineCount() == 0 || file.notes().cutAtNul || rule.literalQuote != kNone ||
        !rule.commentPrefix.isEmpty() || !rule.delimiter.oneByte())
        return nullptr;
    const FileReader& reader = *text->reader();
    const FileIdentity now = reader.now();
    const auto size = std::size_t(now.size);
    if (size <= file.textSize())
        return nullptr;
    // The last record is read again: it may have been cut short by the end of
    // what was written then.
    const std::size_t last = file.lineCount() - 1;
    const auto columns = int(file.widestFields().size());
    Scanned s(columns);
    s.available = availableMemory();
    s.rule = rule;
    s.lineLimit = s.head.lineLimit = indexLimit(s.available, 0, 1, kMaxLoadableLines - last);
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
    if (s.head.tooManyLines) {
        if (s.lineLimit < kMaxLoadableLines - last)
            throwTooLarge(reader.path(), indexNeeded(s), s.available);
        throwTooManyLines(reader.path());
    }
    std::vector<int> widest = file.widestFields();
    for (std::size_t n = 0; n < widest.size(); ++n)
        widest[n] = std::max(widest[n], int(std::min<std::int64_t>(s.head.widest[n], INT_MAX / 8)));
    LoadNotes notes = file.notes();
    const std::size_t lastFields = fieldsOf(file, last, columns);
    notes.fileSize = size;
    notes.cutAtNul = s.textEnd < size;
    notes.delimitedRecords += s.head.delimitedRecords - (lastFields > 1);
    notes.widerRecords += s.head.widerRecords - (lastFields > std::size_t(columns));
    return file.grown(std::make_shared<FileText>(text->reader(), s.textEnd, now, text->blockSize()),
                      s.textEnd, 1, std::move(s.head.starts), std::move(widest), notes);
}
