#include "core/DataFileLoader.h"

#include "core/LineScanner.h"
#include "platform/PlatformError.h"

#include <algorithm>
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

// Reads one range of the file into the buffer, a chunk at a time, noting the
// first NUL (where the text ends) and the first chunk with a byte above 0x7F.
class RangeReader {
public:
    // Chunks are small enough to be scanned while they are still in the cache.
    RangeReader(int fd, char* text, std::size_t begin, std::size_t end, std::size_t chunk,
                LoadProgress* progress, const std::atomic<bool>& stop)
        : m_fd(fd), m_text(text), m_end(end), m_chunk(std::max<std::size_t>(1, chunk)),
          m_progress(progress), m_stop(stop), m_readEnd(begin) {}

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
                m_textEnds = true;
                break;
            }
            *from = m_readEnd;
            m_readEnd += std::size_t(n);
            if (m_progress)
                m_progress->advance(std::size_t(n));
            if (const void* nul = std::memchr(m_text + *from, 0, std::size_t(n))) {
                m_readEnd = std::size_t(static_cast<const char*>(nul) - m_text);
                m_textEnds = true;
                m_done = true;
            }
            *to = m_readEnd;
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

private:
    int m_fd;
    char* m_text;
    std::size_t m_end;
    std::size_t m_chunk;
    LoadProgress* m_progress;
    const std::atomic<bool>& m_stop;
    std::size_t m_readEnd;
    std::size_t m_firstNonAscii = kNone;
    int m_error = 0;
    bool m_textEnds = false;
    bool m_done = false;
};

// The first half of a file read and scanned at once. The scan stops one byte
// short of what has been read, so that a CR can see whether an LF follows; the
// rest of its last line is scanned once the second half is in.
struct FirstHalf {
    RangeReader reader;
    OneByteDelimiterScanner<false> scanner;
    std::size_t scanned = 0;
    bool full = false; // the line limit was reached

    void run() {
        scanner.start(0);
        std::size_t from, to;
        while (!full && reader.next(&from, &to)) {
            const std::size_t upTo = reader.done() ? to : to - 1; // done only at the text's end
            full = !scanner.feed(scanned, upTo, to);
            scanned = upTo;
        }
    }

    // Scans on to end (a line start, or the end of the text).
    void complete(std::size_t end, bool textEndsThere) {
        if (!full)
            full = !scanner.feed(scanned, end, end);
        if (textEndsThere)
            scanner.finish(end);
    }
};

// The second half: its lines start after the first break in it; everything
// before that belongs to the last line of the first half.
struct SecondHalf {
    RangeReader reader;
    OneByteDelimiterScanner<false> scanner;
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
                scanner.start(firstLine);
                scanned = firstLine;
            }
            const std::size_t upTo = last ? to : to - 1;
            full = !scanner.feed(scanned, std::max(scanned, upTo), to);
            scanned = std::max(scanned, upTo);
        }
        if (firstLine != kNone && !full) {
            full = !scanner.feed(scanned, std::max(scanned, reader.readEnd()), reader.readEnd());
            scanner.finish(reader.readEnd());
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

int LoadProgress::permille() const {
    const std::uint64_t total = m_total.load(std::memory_order_relaxed);
    if (total == 0)
        return 0;
    return int(
        std::min<std::uint64_t>(1000, m_done.load(std::memory_order_relaxed) * 1000 / total));
}

void LoadProgress::begin(std::uint64_t totalWork) {
    m_done.store(0, std::memory_order_relaxed);
    m_total.store(totalWork, std::memory_order_relaxed);
}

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

    // A delimiter of one ASCII character is the same byte in every encoding the
    // file may turn out to have, so the halves are scanned while they are read.
    const DelimiterBytes beforeEncoding =
        DelimiterBytes::from(request.delimiter, TextEncoding::Utf8);
    const bool asciiDelimiter = beforeEncoding.oneByte();
    const char delimiterByte = beforeEncoding.scanByte();
    if (progress)
        progress->begin(asciiDelimiter ? size : std::uint64_t(size) * 2);

    char* text = buffer->data();
    const std::size_t half = size >= request.parallelThreshold ? size / 2 : size;
    std::atomic<bool> stop{false};
    ScanOutput head(columns), rest(columns);
    head.lineLimit = rest.lineLimit = lineLimit;
    FirstHalf first{RangeReader(fd.get(), text, 0, half, request.readChunk, progress, stop),
                    OneByteDelimiterScanner<false>(text, delimiterByte, head)};
    SecondHalf second{RangeReader(fd.get(), text, half, size, request.readChunk, progress, stop),
                      OneByteDelimiterScanner<false>(text, delimiterByte, rest), text, half};
    // What a thread throws is kept for the one that waits for it.
    const auto guarded = [](std::exception_ptr& failure, auto&& work) {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    };
    // A half is scanned while it is read, unless the delimiter's bytes depend on
    // the encoding: then it is only read, and scanned once the whole text is in.
    const auto readHalf = [asciiDelimiter](auto& half) {
        if (asciiDelimiter) {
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
    const std::size_t textEnd = secondCounts ? second.reader.readEnd() : first.reader.readEnd();
    std::size_t firstNonAscii = first.reader.firstNonAscii();
    if (secondCounts)
        firstNonAscii = std::min(firstNonAscii, second.reader.firstNonAscii());
    const bool nonAscii = firstNonAscii < textEnd;
    const TextEncoding encoding =
        !nonAscii || isValidUtf8(text + firstNonAscii, textEnd - firstNonAscii)
            ? TextEncoding::Utf8
            : TextEncoding::Windows1252;
    const DelimiterBytes delimiter = DelimiterBytes::from(request.delimiter, encoding);

    // Lengths in UTF-8 are not byte counts, and other delimiters are only known
    // as bytes now: then the text in memory is scanned (again) in two halves that
    // meet at a line start, so the result does not depend on where they meet.
    const bool countUtf8 = nonAscii && encoding == TextEncoding::Utf8;
    if (asciiDelimiter && !countUtf8) {
        // The first half's last line runs on into the second half.
        const bool secondHasLines =
            secondCounts && second.firstLine != kNone && second.firstLine < textEnd;
        guarded(failure, [&] {
            first.complete(secondHasLines ? second.firstLine : textEnd, !secondHasLines);
        });
        if (!secondHasLines)
            rest = ScanOutput(columns);
    } else {
        if (progress && asciiDelimiter)
            progress->begin(textEnd);
        head = ScanOutput(columns);
        rest = ScanOutput(columns);
        head.lineLimit = rest.lineLimit = lineLimit;
        const std::size_t split = textEnd >= request.parallelThreshold
                                      ? lineStartAfter(text, textEnd / 2, textEnd)
                                      : textEnd;
        std::thread other;
        if (split < textEnd)
            other = std::thread([&] {
                scanRange(text, split, textEnd, delimiter, encoding, countUtf8, rest, progress);
            });
        scanRange(text, 0, split, delimiter, encoding, countUtf8, head, progress);
        if (other.joinable())
            other.join();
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

    std::vector<LineStarts> segments;
    segments.push_back(std::move(head.starts));
    segments.push_back(std::move(rest.starts));
    SplitRule rule;
    rule.delimiter = delimiter;
    return std::make_shared<const DataFile>(std::move(buffer), textEnd, encoding, rule,
                                            std::move(segments), std::move(widest));
}
