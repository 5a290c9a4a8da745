#include "core/DataFileLoader.h"

#include "core/LineScanner.h"
#include "platform/PlatformError.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <emmintrin.h>
#include <fcntl.h>
#include <fstream>
#include <QFile>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::uint64_t kMemoryReserve = std::uint64_t(128) << 20;
constexpr std::size_t kNone = std::size_t(-1);

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

std::uint64_t systemAvailableMemory() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kib;
    std::string unit;
    while (meminfo >> key >> kib) {
        std::getline(meminfo, unit);
        if (key == "MemAvailable:")
            return kib * 1024;
    }
    return UINT64_MAX;
}

std::uint64_t readNumber(const std::string& path) {
    std::ifstream in(path);
    std::string text;
    if (!(in >> text) || text == "max")
        return UINT64_MAX;
    return std::strtoull(text.c_str(), nullptr, 10);
}

std::uint64_t statValue(const std::string& path, const std::string& wanted) {
    std::ifstream in(path);
    std::string key;
    std::uint64_t value;
    while (in >> key >> value) {
        if (key == wanted)
            return value;
    }
    return 0;
}

// What the process's control group still allows when it sets a memory limit: the
// limit less what is in use, page cache not counted (it is given up on demand).
std::uint64_t cgroupAllowance() {
    std::ifstream self("/proc/self/cgroup");
    std::string line;
    std::string limit, usage, stat, cacheKey;
    while (std::getline(self, line)) {
        const std::size_t colon = line.find(':');
        const std::size_t second = line.find(':', colon + 1);
        if (colon == std::string::npos || second == std::string::npos)
            continue;
        const std::string controllers = line.substr(colon + 1, second - colon - 1);
        const std::string group = line.substr(second + 1);
        const std::string suffix = group == "/" ? std::string() : group;
        if (controllers == "memory") { // version 1
            const std::string dir = "/sys/fs/cgroup/memory" + suffix;
            limit = dir + "/memory.limit_in_bytes";
            usage = dir + "/memory.usage_in_bytes";
            stat = dir + "/memory.stat";
            cacheKey = "total_cache";
        } else if (controllers.empty() && line.rfind("0::", 0) == 0 && limit.empty()) { // version 2
            const std::string dir = "/sys/fs/cgroup" + suffix;
            limit = dir + "/memory.max";
            usage = dir + "/memory.current";
            stat = dir + "/memory.stat";
            cacheKey = "file";
        }
    }
    if (limit.empty())
        return UINT64_MAX;
    const std::uint64_t most = readNumber(limit);
    const std::uint64_t used = readNumber(usage);
    if (most == UINT64_MAX || used == UINT64_MAX)
        return UINT64_MAX;
    const std::uint64_t cache = std::min(used, statValue(stat, cacheKey));
    const std::uint64_t inUse = used - cache;
    return most > inUse ? most - inUse : 0;
}

std::uint64_t availableMemory() {
    return std::min(systemAvailableMemory(), cgroupAllowance());
}

bool hasNonAscii(const char* p, std::size_t n) {
    std::size_t i = 0;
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
    for (; i < n; ++i) {
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return true;
    }
    return false;
}

std::size_t countQuotes(const char* p, std::size_t n) {
    std::size_t count = 0;
    std::size_t i = 0;
    const __m128i quote = _mm_set1_epi8('"');
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        count += std::size_t(bitCount(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote)))));
    }
    for (; i < n; ++i)
        count += p[i] == '"';
    return count;
}

// Reads one range of the file into the buffer, a chunk at a time, noting the
// first NUL (where the text ends) and the first chunk with a byte above 0x7F.
class RangeReader {
public:
    // Chunks are small enough to be scanned while they are still in the cache.
    RangeReader(int fd, char* text, std::size_t begin, std::size_t end, std::size_t chunk,
                LoadProgress* progress, const std::atomic<bool>& stop)
        : m_fd(fd), m_text(text), m_end(end), m_chunk(std::max<std::size_t>(1, chunk)),
          m_progress(progress), m_stop(stop), m_readEnd(begin) {}

    // UTF-16 text holds NUL bytes that do not end it; quotes are counted on request.
    void setOptions(bool stopAtNul, bool countQuotes) {
        m_stopAtNul = stopAtNul;
        m_countQuotes = countQuotes;
    }

    // The next chunk [*from, *to), cut at a NUL. False when the range is done.
    bool next(std::size_t* from, std::size_t* to) {
        while (!m_done && m_readEnd < m_end) {
            if (m_stop.load(std::memory_order_relaxed) || (m_progress && m_progress->cancelled()))
                break;
            const ssize_t n = ::pread(m_fd, m_text + m_readEnd,
                                      std::min(m_chunk, m_end - m_readEnd), off_t(m_readEnd));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // A failure, or the file has shrunk since it was measured.
                m_error = n < 0 ? errno : 0;
                m_shrank = n == 0;
                m_textEnds = true;
                break;
            }
            *from = m_readEnd;
            m_readEnd += std::size_t(n);
            if (m_progress)
                m_progress->advance(std::size_t(n));
            const void* nul =
                m_stopAtNul ? std::memchr(m_text + *from, 0, std::size_t(n)) : nullptr;
            if (nul) {
                m_readEnd = std::size_t(static_cast<const char*>(nul) - m_text);
                m_textEnds = true;
                m_cutAtNul = true;
                m_done = true;
            }
            *to = m_readEnd;
            if (m_countQuotes)
                m_quotes += countQuotes(m_text + *from, *to - *from);
            if (m_firstNonAscii == kNone && hasNonAscii(m_text + *from, *to - *from))
                m_firstNonAscii = *from;
            return true;
        }
        m_done = true;
        return false;
    }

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
    std::size_t quotes() const { return m_quotes; }

private:
    int m_fd;
    char* m_text;
    std::size_t m_end;
    std::size_t m_chunk;
    LoadProgress* m_progress;
    const std::atomic<bool>& m_stop;
    std::size_t m_readEnd;
    std::size_t m_firstNonAscii = kNone;
    std::size_t m_quotes = 0;
    int m_error = 0;
    bool m_stopAtNul = true;
    bool m_countQuotes = false;
    bool m_cutAtNul = false;
    bool m_shrank = false;
    bool m_textEnds = false;
    bool m_done = false;
};

// The first half of a file read and scanned at once. The scan stops one byte
// short of what has been read, so that a CR can see whether an LF follows; the
// rest of its last line is scanned once the second half is in.
struct FirstHalf {
    RangeReader reader;
    std::unique_ptr<PieceScanner> scanner;
    std::size_t scanned = 0;
    bool full = false; // the line limit was reached

    std::size_t begin = 0; // past a byte-order mark

    void run() {
        scanner->start(begin);
        scanned = begin;
        std::size_t from, to;
        while (!full && reader.next(&from, &to)) {
            const std::size_t upTo = reader.done() ? to : to - 1; // done only at the text's end
            full = !scanner->feed(scanned, upTo, to);
            scanned = std::max(scanned, upTo);
        }
    }

    // Scans on to end (a line start, or the end of the text).
    void complete(std::size_t end, bool textEndsThere) {
        if (!full)
            full = !scanner->feed(scanned, std::max(scanned, end), end);
        if (textEndsThere)
            scanner->finish(std::max(scanned, end));
    }
};

// The second half: its lines start after the first break in it; everything
// before that belongs to the last line of the first half. With quoting that
// break may lie inside quotes: the scan takes it for a record's end all the
// same, and the load checks that guess once the quotes before it are counted.
struct SecondHalf {
    RangeReader reader;
    std::unique_ptr<PieceScanner> scanner;
    const char* text;
    std::size_t begin;
    std::size_t firstLine = kNone;
    std::size_t scanned = 0;
    bool full = false;

    void run() {
        std::size_t from, to, searched = begin;
        while (!full && reader.next(&from, &to)) {
            const bool last = reader.done();
            if (firstLine == kNone) {
                const std::size_t br = nextBreak(text, searched, to);
                // A CR at the end of what has been read may yet be followed by an LF.
                if (br == to || (text[br] == '\r' && br + 1 == to && !last)) {
                    searched = br;
                    continue;
                }
                firstLine = lineStartAfter(text, br, to);
                scanner->start(firstLine);
                scanned = firstLine;
            }
            const std::size_t upTo = last ? to : to - 1;
            full = !scanner->feed(scanned, std::max(scanned, upTo), to);
            scanned = std::max(scanned, upTo);
        }
        if (firstLine != kNone && !full) {
            full = !scanner->feed(scanned, std::max(scanned, reader.readEnd()), reader.readEnd());
            scanner->finish(reader.readEnd());
        }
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

struct Opened {
    std::size_t size;
    std::uint64_t available;
};

Opened openChecked(const QString& path, int fd) {
    if (fd < 0)
        throw PlatformError::cannotOpen(path, systemReason(errno));
    struct stat info;
    if (::fstat(fd, &info) != 0)
        throw PlatformError::cannotOpen(path, systemReason(errno));
    if (S_ISDIR(info.st_mode))
        throw PlatformError::cannotOpen(path, systemReason(EISDIR));
    if (!S_ISREG(info.st_mode))
        throw PlatformError::cannotOpen(path, QStringLiteral("Not a regular file"));
    const auto size = std::size_t(info.st_size);
    const std::uint64_t available = availableMemory();
    if (std::uint64_t(size) + kMemoryReserve > available)
        throwTooLarge(path, size + kMemoryReserve, available);
    return {size, available};
}

} // namespace

namespace {

ByteOrderMark peekByteOrderMark(int fd) {
    char start[3] = {0, 0, 0};
    ssize_t n;
    do {
        n = ::pread(fd, start, sizeof start, 0);
    } while (n < 0 && errno == EINTR);
    return byteOrderMarkOf(QByteArrayView(start, n > 0 ? qsizetype(n) : 0));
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

} // namespace

std::shared_ptr<const DataFile> loadDataFile(const LoadRequest& request, LoadProgress* progress) {
    const QString& path = request.path;
    // Opening a named pipe would wait for a writer; without blocking it is opened
    // at once and then refused as not a regular file.
    const FileDescriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    const Opened file = openChecked(path, fd.get());
    const std::size_t size = file.size;
    std::unique_ptr<FileBuffer> buffer;
    try {
        buffer = std::make_unique<FileBuffer>(size);
    } catch (const std::bad_alloc&) {
        throwTooLarge(path, size + kMemoryReserve, file.available);
    }
    const int columns = std::max(1, request.measuredColumns);
    // The index must fit beside the text; each half may take half of what is left.
    const std::uint64_t spare =
        file.available > size + kMemoryReserve ? file.available - size - kMemoryReserve : 0;
    const std::size_t lineLimit =
        std::size_t(std::min<std::uint64_t>(kMaxLoadableLines, spare / 2 / sizeof(std::uint64_t)));
    if (request.sizeTaken)
        request.sizeTaken();

    const ByteOrderMark bom = peekByteOrderMark(fd.get());
    const bool utf16 = isUtf16(bom);
    const std::size_t textBegin = bom == ByteOrderMark::Utf8 ? 3 : 0;
    // A delimiter of one ASCII character is the same byte in every encoding the
    // file may turn out to have, so the halves of a file split by nothing else
    // are scanned while they are read.
    const DelimiterBytes beforeEncoding =
        DelimiterBytes::from(request.delimiter, TextEncoding::Utf8);
    const bool plainSplit = request.commentPrefix.isEmpty() && !request.headerLine;
    const bool scanWhileReading = beforeEncoding.oneByte() && plainSplit && !utf16;
    const char delimiterByte = beforeEncoding.scanByte();
    if (progress)
        progress->begin(scanWhileReading ? size : std::uint64_t(size) * 2);

    char* text = buffer->data();
    const std::size_t half = size >= request.parallelThreshold ? size / 2 : size;
    std::atomic<bool> stop{false};
    ScanOutput head(columns), rest(columns);
    head.lineLimit = rest.lineLimit = lineLimit;
    FirstHalf first{RangeReader(fd.get(), text, 0, half, request.readChunk, progress, stop),
                    makePieceScanner(text, delimiterByte, request.quoted, head)};
    first.begin = textBegin;
    SecondHalf second{RangeReader(fd.get(), text, half, size, request.readChunk, progress, stop),
                      makePieceScanner(text, delimiterByte, request.quoted, rest), text, half};
    for (RangeReader* reader : {&first.reader, &second.reader})
        reader->setOptions(!utf16, request.quoted && !utf16);
    // What a thread throws is kept for the one that waits for it.
    const auto guarded = [](std::exception_ptr& failure, auto&& work) {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    };
    const auto readHalf = [scanWhileReading](auto& half) {
        if (scanWhileReading) {
            half.run();
            return;
        }
        std::size_t from, to;
        while (half.reader.next(&from, &to)) {
        }
    };
    // Memory that runs out on the way is reported as a file too large.
    const auto rethrow = [&](const std::exception_ptr& failure) {
        if (!failure)
            return;
        try {
            std::rethrow_exception(failure);
        } catch (const std::bad_alloc&) {
            throwTooLarge(path, size + kMemoryReserve + size, file.available);
        }
    };
    std::exception_ptr failure;
    {
        std::exception_ptr secondFailure;
        std::thread other;
        if (half < size)
            other = std::thread([&] { guarded(secondFailure, [&] { readHalf(second); }); });
        guarded(failure, [&] { readHalf(first); });
        if (first.reader.textEnds())
            stop = true; // nothing after the first half's end is text
        if (other.joinable())
            other.join();
        if (!failure)
            failure = secondFailure;
    }
    rethrow(failure);
    if (progress && progress->cancelled())
        return nullptr;
    if (first.reader.error() || second.reader.error())
        throw PlatformError::cannotOpen(
            path,
            systemReason(first.reader.error() ? first.reader.error() : second.reader.error()));

    const bool secondCounts = !first.reader.textEnds() && half < size;
    std::size_t textEnd = secondCounts ? second.reader.readEnd() : first.reader.readEnd();
    LoadNotes notes;
    notes.fileSize = size;
    notes.shrank = first.reader.shrank() || (secondCounts && second.reader.shrank());
    notes.cutAtNul = first.reader.cutAtNul() || (secondCounts && second.reader.cutAtNul());
    std::size_t firstNonAscii = first.reader.firstNonAscii();
    if (secondCounts)
        firstNonAscii = std::min(firstNonAscii, second.reader.firstNonAscii());
    std::size_t quotes = kNone;
    if (request.quoted && !utf16)
        quotes = first.reader.quotes() + (secondCounts ? second.reader.quotes() : 0);
    std::size_t begin = textBegin;
    if (utf16) {
        bool cut = false;
        buffer = utf16AsUtf8(text + 2, textEnd > 2 ? textEnd - 2 : 0, bom == ByteOrderMark::Utf16Be,
                             &textEnd, &cut);
        notes.cutAtNul = notes.cutAtNul || cut;
        text = buffer->data();
        firstNonAscii = 0;
    }
    const bool nonAscii = firstNonAscii < textEnd;
    const TextEncoding encoding =
        !nonAscii || isValidUtf8(text + firstNonAscii, textEnd - firstNonAscii)
            ? TextEncoding::Utf8
            : TextEncoding::Windows1252;
    SplitRule rule = SplitRule::from(request.delimiter, request.quoted, request.commentPrefix,
                                     request.headerLine, encoding);

    // Lengths in UTF-8 are not byte counts, and other delimiters are only known
    // as bytes now: then the text in memory is scanned (again).
    const bool countUtf8 = nonAscii && encoding == TextEncoding::Utf8;
    ByteSpan header{kNone, kNone};
    const bool secondHasLines =
        secondCounts && second.firstLine != kNone && second.firstLine < textEnd;
    // What was scanned while read holds unless quotes upset it: the text ends
    // inside quotes (its last quote is then an ordinary character), or the second
    // half began inside quotes.
    const bool quotesHold =
        scanWhileReading &&
        (!rule.quoted ||
         (quotes % 2 == 0 &&
          (!secondHasLines ||
           (first.reader.quotes() + countQuotes(text + half, second.firstLine - half)) % 2 == 0)));
    if (quotesHold && !countUtf8) {
        // The first half's last line runs on into the second half.
        guarded(failure, [&] {
            first.complete(secondHasLines ? second.firstLine : textEnd, !secondHasLines);
        });
        if (!secondHasLines)
            rest = ScanOutput(columns);
    } else {
        if (progress && scanWhileReading)
            progress->begin(textEnd);
        if (rule.quoted && rule.commentPrefix.isEmpty()) {
            // A text that ends inside quotes has an odd number of them; its last
            // quote is then an ordinary character.
            if (quotes == kNone)
                quotes = countQuotes(text + begin, textEnd - begin);
            if (quotes % 2 != 0)
                rule.literalQuote = std::size_t(
                    static_cast<const char*>(memrchr(text + begin, '"', textEnd - begin)) - text);
        }
        if (rule.headerLine) {
            while (rule.isComment(text, begin, textEnd))
                begin = lineStartAfter(text, begin, textEnd);
            if (begin < textEnd) {
                header = {begin, recordEndClosingQuotes(text, begin, textEnd, rule)};
                begin = afterBreak(text, header.end, textEnd);
            }
        }
        head = ScanOutput(columns);
        rest = ScanOutput(columns);
        head.lineLimit = rest.lineLimit = lineLimit;
        MemoryScan scan{text, begin, textEnd, rule, encoding, countUtf8, request.parallelThreshold};
        scan.run(head, rest, progress);
        rule.literalQuote = scan.rule.literalQuote;
        if (progress && progress->cancelled())
            return nullptr;
        for (const ScanOutput* out : {&head, &rest}) {
            if (out->error)
                failure = out->error;
        }
    }
    rethrow(failure);
    if (head.tooManyLines || rest.tooManyLines ||
        head.starts.size() + rest.starts.size() > kMaxLoadableLines) {
        if (lineLimit < kMaxLoadableLines)
            throwTooLarge(path, size + kMemoryReserve + size, file.available);
        throw PlatformError::cannotOpen(
            path, QStringLiteral("The file has more than %1 lines, more than can be shown")
                      .arg(kMaxLoadableLines));
    }

    std::vector<int> widest(std::size_t(columns), 0);
    for (std::size_t n = 0; n < widest.size(); ++n) {
        const std::int64_t w = std::max(head.widest[n], rest.widest[n]);
        widest[n] = int(std::min<std::int64_t>(w, INT_MAX / 8));
    }
    notes.delimitedRecords = head.delimitedRecords + rest.delimitedRecords;
    notes.widerRecords = head.widerRecords + rest.widerRecords;

    std::vector<LineStarts> segments;
    segments.push_back(std::move(head.starts));
    segments.push_back(std::move(rest.starts));
    return std::make_shared<const DataFile>(std::move(buffer), textEnd, encoding, rule,
                                            std::move(segments), std::move(widest), header, notes);
}
