#include "core/load/PieceLoad.h"

#include "core/load/HalfScan.h"
#include "core/load/MemoryPolicy.h"
#include "core/load/RangeScan.h"
#include "core/split/LineBreaks.h"
#include "core/split/Quoting.h"
#include "core/work/Parallel.h"
#include "platform/FileReader.h"
#include "platform/PlatformError.h"

#include <cstring>
#include <vector>

namespace {

// The most a header line may take to be found at the start of a file read in
// pieces.
constexpr std::size_t kHeaderRoom = std::size_t(1) << 20;

// Whether text [from, end) is UTF-8; a character cut short counts where the text
// ends there.
bool validUtf8Between(const char* text, std::size_t from, std::size_t end, bool atTextEnd) {
    return atTextEnd ? isValidUtf8Text(text + from, end - from)
                     : isValidUtf8(text + from, end - from);
}

// Where the records of a file read in pieces start: past the lines skipped and
// the header line when there is one (which header then holds); nothing when
// those are longer than kHeaderRoom or the header's quotes are not settled
// within it. validUtf8 tells whether the text before the records is UTF-8 (the
// records are checked when they are scanned again).
std::optional<std::size_t> recordsBegin(const FileReader& file, std::size_t begin, std::size_t size,
                                        const SplitRule& rule, int skipLines, ByteSpan* header,
                                        bool* validUtf8) {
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
    const std::size_t textBegin = begin;
    begin = pastLines(start.data(), begin, held, skipLines);
    // The last line skipped may run on past what was read, or its CR be
    // followed by an LF there.
    if (!textEndsHere && begin + 1 >= held)
        return std::nullopt;
    if (begin >= held || !rule.headerLine) {
        *validUtf8 =
            validUtf8Between(start.data(), textBegin, begin, textEndsHere && begin == held);
        return begin;
    }
    bool reachedEnd = false;
    const std::size_t end = recordEnd(start.data(), begin, held, rule, &reachedEnd);
    // Past a CR at the end of what was read an LF may follow.
    if (!textEndsHere && (reachedEnd || end + 1 >= held))
        return std::nullopt;
    *header = {begin, end};
    *validUtf8 = validUtf8Between(start.data(), textBegin, end, textEndsHere && end == held);
    return afterBreak(start.data(), end, held);
}

// One load in pieces, stage by stage: both halves read and scanned at once,
// what they found put together, and the seam joined; where quotes or text
// beyond ASCII upset the first reading, the text read again.
class PieceLoad {
public:
    PieceLoad(const FileReader& file, const LoadRequest& request, std::size_t begin,
              LoadProgress* progress, Scanned& s)
        : m_file(file), m_request(request), m_progress(progress), m_s(s),
          m_size(std::size_t(file.opened().size)),
          // The second half starts at the records or past them, never among
          // the lines before them, which are not records.
          m_half(std::max(halfOf(m_size, request.parallelThreshold), begin)),
          m_begin(begin), m_first{RangeReader(file, nullptr, 0, m_half, request.readChunk, progress,
                                              m_stop),
                                  scannerFor(s.head)},
          m_second{RangeReader(file, nullptr, m_half, m_size, request.readChunk, progress, m_stop),
                   scannerFor(s.rest), m_half} {
        m_first.begin = begin;
        m_first.quote = m_second.quote = request.quoting.quote;
    }

    // Reads and scans both halves; false when cancelled.
    bool readHalves();
    // Puts together what the halves found: where the text ends, how it was cut
    // short, whether quotes upset the scans. Throws PlatformError when the file
    // could not be read.
    void noteWhatWasRead();
    // Whether a scan was unsure of the quotes (see OneByteDelimiterScanner): the
    // text is then to be cut record by record, in memory.
    bool unsure() const { return m_unsure; }
    // Whether the scans stand as they are: joined at the seam, and the text all
    // ASCII.
    bool joinAtSeam();
    // Scans the text again, for lengths in characters of UTF-8 or as the quotes
    // now known cut it; text that is no UTF-8 after all is Windows-1252 and
    // counted in bytes. Nothing when cancelled.
    std::optional<Scanned> readAgain(bool headerUtf8);

private:
    std::unique_ptr<PieceScanner> scannerFor(ScanOutput& out) const {
        const char delimiter =
            DelimiterBytes::from(m_request.delimiter, TextEncoding::Utf8).scanByte();
        return makePieceScanner(delimiter, m_request.quoted, m_request.quoting, false, out,
                                m_request.fields > 0);
    }
    bool cancelled() const { return m_progress && m_progress->cancelled(); }
    // Whether the records' text before the second half's first line holds an odd
    // number of quotes, or that line starts inside the header line: the second
    // half was then scanned from the wrong place. (A header line is cut by the
    // rule on its own, and its quotes may be odd in number.)
    bool quotesOddBeforeSecond() const {
        const std::size_t first = m_second.firstLine;
        if (first <= m_begin)
            return first != m_begin;
        if (m_begin >= m_half)
            return quotesIn(m_file, m_begin, first, m_request.quoting.quote) % 2 != 0;
        return m_first.oddQuotes() != (m_second.quotesBefore % 2 != 0);
    }

    const FileReader& m_file;
    const LoadRequest& m_request;
    LoadProgress* m_progress;
    Scanned& m_s;
    std::size_t m_size;
    std::size_t m_half;
    std::size_t m_begin;
    std::atomic<bool> m_stop{false};
    FirstHalf m_first;
    SecondHalf m_second;
    // Found once both halves are read.
    bool m_secondHasLines = false;
    bool m_secondStartsRecord = true;
    bool m_quotesHold = true;
    bool m_nonAscii = false;
    bool m_unsure = false;
};

bool PieceLoad::readHalves() {
    MemoryPolicy::reportingTooLarge(m_request.path, m_size, m_s.available, [&] {
        Parallel::inParts(m_half < m_size ? 2 : 1, [&](std::size_t part) {
            if (part == 1)
                return m_second.run();
            m_first.run();
            if (m_first.reader.textEnds())
                m_stop = true; // nothing after the first half's end is text
        });
    });
    return !cancelled();
}

void PieceLoad::noteWhatWasRead() {
    const bool secondCounts = !m_first.reader.textEnds() && m_half < m_size;
    const TextRead read =
        whatWasRead(m_request.path, m_first.reader, m_second.reader, m_half < m_size);
    m_s.textEnd = read.textEnd;
    m_s.notes.shrank = read.shrank;
    m_s.notes.cutAtNul = read.cutAtNul;
    m_nonAscii = read.firstNonAscii < m_s.textEnd;
    m_secondHasLines =
        secondCounts && m_second.firstLine != kNone && m_second.firstLine < m_s.textEnd;
    // The parity of the quotes, from the scans: the first half's, and the
    // second's before and after its first line start.
    const bool quoted = m_request.quoted;
    const bool oddBeforeSecond =
        quoted && (m_secondHasLines ? quotesOddBeforeSecond()
                                    : m_first.oddQuotes() != (m_second.quotesBefore % 2 != 0));
    const bool oddQuotes =
        quoted &&
        (secondCounts ? oddBeforeSecond != m_second.scanner->insideQuotes() : m_first.oddQuotes());
    // A text that ends inside quotes has an odd number of them: which of its
    // quotes are strays is for the quoting rule to say, record by record. So it is
    // where a scan from a record start met quotes it cannot read.
    m_secondStartsRecord = !quoted || !m_secondHasLines || !oddBeforeSecond;
    m_unsure = oddQuotes || m_s.head.unsure || (m_secondStartsRecord && m_s.rest.unsure);
    // What was scanned while read holds unless quotes upset it: the second half
    // began inside quotes. A scan stopped by the line limit counted only some of
    // them.
    const bool counted = !m_first.feeder.full && !m_second.feeder.full;
    m_quotesHold = counted && m_secondStartsRecord;
}

bool PieceLoad::joinAtSeam() {
    if (!m_quotesHold)
        return false;
    // The first half's last line runs on into the second half.
    MemoryPolicy::reportingTooLarge(m_request.path, m_size, m_s.available, [&] {
        m_first.complete(m_file, m_secondHasLines ? m_second.firstLine : m_s.textEnd,
                         !m_secondHasLines, m_request.readChunk);
    });
    if (!m_secondHasLines)
        m_s.rest = ScanOutput(int(m_s.head.widest.size()));
    m_unsure = m_s.head.unsure;
    return !m_nonAscii && !m_unsure;
}

std::optional<Scanned> PieceLoad::readAgain(bool headerUtf8) {
    const bool splitHolds = m_secondHasLines && m_secondStartsRecord;
    const std::size_t at = splitHolds ? m_second.firstLine : m_s.textEnd;
    const std::size_t chunk = m_request.readChunk;
    Scanned again = m_s.withoutScan();
    const bool validUtf8 =
        rescan(m_file, m_begin, at, m_s.rule, m_nonAscii, chunk, m_progress, again);
    if (cancelled() || again.head.unsure || again.rest.unsure)
        return std::nullopt;
    if (validUtf8 && headerUtf8)
        return again;
    if (!m_quotesHold) {
        rescan(m_file, m_begin, at, m_s.rule, false, chunk, m_progress, m_s);
        if (cancelled() || m_s.head.unsure || m_s.rest.unsure)
            return std::nullopt;
    }
    m_s.encoding = TextEncoding::Windows1252;
    return std::move(m_s);
}

} // namespace

std::optional<Scanned> scanWhileReading(const FileReader& file, const LoadRequest& request,
                                        std::size_t textBegin, LoadProgress* progress, Scanned s) {
    s.rule = SplitRule::from(request.delimiter, request.quoted, QString(), request.headerLine,
                             TextEncoding::Utf8, request.quoting);
    s.rule.fields = std::size_t(std::max(0, request.fields));
    std::size_t begin = textBegin;
    bool headerUtf8 = true; // the records are checked when they are scanned again
    if (request.headerLine || request.skipLines > 0) {
        const auto after = recordsBegin(file, textBegin, std::size_t(file.opened().size), s.rule,
                                        request.skipLines, &s.header, &headerUtf8);
        if (!after)
            return std::nullopt;
        begin = *after;
    }
    if (progress)
        progress->begin(std::size_t(file.opened().size));
    PieceLoad load(file, request, begin, progress, s);
    if (!load.readHalves())
        return std::nullopt;
    load.noteWhatWasRead();
    // Where the quotes need the rule record by record, the text is read into
    // memory and cut so (the caller's other road).
    if (load.unsure())
        return std::nullopt;
    if (load.joinAtSeam())
        return s;
    if (load.unsure())
        return std::nullopt;
    return load.readAgain(headerUtf8);
}
