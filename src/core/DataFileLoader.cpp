#include "core/DataFileLoader.h"

#include "platform/PlatformError.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <emmintrin.h>
#include <exception>
#include <fcntl.h>
#include <fstream>
#include <QFile>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::size_t kReadChunk = std::size_t(8) << 20;
constexpr std::size_t kProgressStep = std::size_t(4) << 20;
// Below this a second thread costs more than it saves.
constexpr std::size_t kParallelThreshold = std::size_t(1) << 20;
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

std::uint64_t availableMemory() {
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

std::size_t nextBreak(const char* text, std::size_t from, std::size_t end) {
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    std::size_t i = from;
    for (; i + 16 <= end; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const unsigned m =
            unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
        if (m)
            return i + std::size_t(std::countr_zero(m));
    }
    for (; i < end; ++i) {
        if (text[i] == '\r' || text[i] == '\n')
            return i;
    }
    return end;
}

// The start of the first line that begins at or after from; end when none does.
std::size_t lineStartAfter(const char* text, std::size_t from, std::size_t end) {
    const std::size_t br = nextBreak(text, from, end);
    if (br >= end)
        return end;
    std::size_t next = br + 1;
    if (text[br] == '\r' && next < end && text[next] == '\n')
        ++next;
    return next;
}

// ---- Reading -------------------------------------------------------------

struct ReadResult {
    std::size_t got = 0;
    std::size_t firstNul = kNone;
    std::size_t firstNonAscii = kNone; // start of the first chunk holding a byte >= 0x80
    int error = 0;
};

void readRange(int fd, char* buffer, std::size_t begin, std::size_t end, ReadResult& result,
               LoadProgress* progress) {
    std::size_t pos = begin;
    while (pos < end) {
        if (progress && progress->cancelled())
            break;
        const ssize_t n = ::pread(fd, buffer + pos, std::min(kReadChunk, end - pos), off_t(pos));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.error = errno;
            break;
        }
        if (n == 0)
            break; // the file has shrunk since it was measured
        const std::size_t got = std::size_t(n);
        if (result.firstNul == kNone) {
            if (const void* nul = std::memchr(buffer + pos, 0, got))
                result.firstNul = std::size_t(static_cast<const char*>(nul) - buffer);
        }
        if (result.firstNonAscii == kNone && hasNonAscii(buffer + pos, got))
            result.firstNonAscii = pos;
        pos += got;
        if (progress)
            progress->advance(got);
        if (result.firstNul != kNone)
            break; // nothing after the first NUL is text
    }
    result.got = pos - begin;
}

// ---- Scanning ------------------------------------------------------------

struct ScanOutput {
    LineStarts starts;
    std::vector<std::int64_t> widest; // widest[n - 1]: field n
    std::vector<std::int64_t> tail;   // tail[k - 1]: last field of lines with exactly k fields
    std::size_t lineLimit = kMaxLoadableLines;
    bool tooManyLines = false;
    std::exception_ptr error;

    explicit ScanOutput(int columns)
        : widest(std::size_t(columns), 0), tail(std::size_t(columns), 0) {}

    bool addLine(std::size_t start) {
        if (starts.size() >= lineLimit) {
            tooManyLines = true;
            return false;
        }
        starts.push(start);
        return true;
    }
};

class ProgressPacer {
public:
    ProgressPacer(LoadProgress* progress, std::size_t begin)
        : m_progress(progress), m_reported(begin) {}
    // False when the load has been cancelled.
    bool at(std::size_t pos) {
        if (pos - m_reported < kProgressStep)
            return true;
        return flush(pos);
    }
    bool flush(std::size_t pos) {
        if (!m_progress)
            return true;
        m_progress->advance(pos - m_reported);
        m_reported = pos;
        return !m_progress->cancelled();
    }

private:
    LoadProgress* m_progress;
    std::size_t m_reported;
};

// Lines split at a one-byte delimiter: sixteen bytes are compared at a time and
// only delimiters and breaks are visited. With countUtf8, lengths are counted in
// characters of valid UTF-8 (UTF-16 units): continuation bytes do not count and
// four-byte sequences count two.
template <bool countUtf8>
void scanOneByteDelimiter(const char* text, std::size_t begin, std::size_t end, char delimiter,
                          ScanOutput& out, LoadProgress* progress) {
    if (begin >= end || !out.addLine(begin))
        return;
    const int columns = int(out.widest.size());
    std::int64_t* widest = out.widest.data();
    std::int64_t* tail = out.tail.data();
    const __m128i vDelimiter = _mm_set1_epi8(delimiter);
    const __m128i vCr = _mm_set1_epi8('\r');
    const __m128i vLf = _mm_set1_epi8('\n');
    const __m128i vContinuationLimit = _mm_set1_epi8(char(-64)); // bytes 0x80..0xBF
    const __m128i vFourByteLow = _mm_set1_epi8(char(-17));       // bytes 0xF0..0xFF
    const __m128i vZero = _mm_setzero_si128();

    std::int64_t adjustBase = 0; // continuation bytes minus four-byte leads before the block
    std::size_t fieldStart = begin;
    std::int64_t fieldAdjust = 0;
    int field = 1;
    std::size_t lfToSkip = kNone;
    bool lineOpen = true;
    ProgressPacer pacer(progress, begin);

    auto closeField = [&](std::size_t pos, std::int64_t adjust) {
        const std::int64_t length = std::int64_t(pos - fieldStart) - (adjust - fieldAdjust);
        widest[field - 1] = std::max(widest[field - 1], length);
        return length;
    };

    alignas(16) char padded[16];
    for (std::size_t block = begin; block < end; block += 16) {
        const std::size_t len = std::min<std::size_t>(16, end - block);
        const char* p = text + block;
        unsigned valid = 0xFFFF;
        if (len < 16) {
            std::memset(padded, 0, sizeof padded);
            std::memcpy(padded, p, len);
            p = padded;
            valid = (1u << len) - 1;
        }
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        unsigned events = unsigned(_mm_movemask_epi8(_mm_or_si128(
                              _mm_cmpeq_epi8(v, vDelimiter),
                              _mm_or_si128(_mm_cmpeq_epi8(v, vCr), _mm_cmpeq_epi8(v, vLf))))) &
                          valid;
        unsigned continuation = 0, fourByte = 0;
        if constexpr (countUtf8) {
            continuation =
                unsigned(_mm_movemask_epi8(_mm_cmplt_epi8(v, vContinuationLimit))) & valid;
            fourByte = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(v, vFourByteLow),
                                                                _mm_cmplt_epi8(v, vZero)))) &
                       valid;
        }
        while (events) {
            const unsigned bit = unsigned(std::countr_zero(events));
            events &= events - 1;
            const std::size_t pos = block + bit;
            std::int64_t adjust = adjustBase;
            if constexpr (countUtf8) {
                const unsigned below = (1u << bit) - 1;
                adjust += std::popcount(continuation & below) - std::popcount(fourByte & below);
            }
            const char c = p[bit];
            if (c == '\r' || c == '\n') {
                if (pos == lfToSkip)
                    continue;
                if (field > 1 && field <= columns)
                    tail[field - 1] = std::max(tail[field - 1], closeField(pos, adjust));
                field = 1;
                std::size_t next = pos + 1;
                if (c == '\r' && next < end && text[next] == '\n') {
                    lfToSkip = next;
                    ++next;
                }
                fieldStart = next;
                fieldAdjust = adjust;
                lineOpen = next < end;
                if (lineOpen && !out.addLine(next))
                    return;
            } else if (field <= columns) {
                closeField(pos, adjust);
                ++field;
                fieldStart = pos + 1;
                fieldAdjust = adjust;
            }
        }
        if constexpr (countUtf8)
            adjustBase += std::popcount(continuation) - std::popcount(fourByte);
        if (!pacer.at(block + len))
            return;
    }
    if (lineOpen && field > 1 && field <= columns)
        tail[field - 1] = std::max(tail[field - 1], closeField(end, adjustBase));
    pacer.flush(end);
}

// Any other delimiter: each line is cut the way cells are cut.
void scanAnyDelimiter(const char* text, std::size_t begin, std::size_t end,
                      const DelimiterBytes& delimiter, TextEncoding encoding, ScanOutput& out,
                      LoadProgress* progress) {
    const int columns = int(out.widest.size());
    std::vector<ByteSpan> spans(static_cast<std::size_t>(columns));
    ProgressPacer pacer(progress, begin);
    std::size_t lineStart = begin;
    while (lineStart < end) {
        if (!out.addLine(lineStart))
            return;
        const std::size_t br = nextBreak(text, lineStart, end);
        const int count = cutFields(text, {lineStart, br}, delimiter, columns, spans.data());
        for (int n = 1; count > 0 && n <= columns; ++n) {
            const ByteSpan s = spans[std::size_t(std::min(n, count) - 1)];
            const std::size_t length = encoding == TextEncoding::Utf8
                                           ? utf16LengthOfUtf8(text + s.begin, s.end - s.begin)
                                           : s.end - s.begin;
            out.widest[std::size_t(n - 1)] =
                std::max(out.widest[std::size_t(n - 1)], std::int64_t(length));
        }
        lineStart = lineStartAfter(text, br, end);
        if (!pacer.at(lineStart))
            return;
    }
    pacer.flush(end);
}

struct ScanPlan {
    const char* text;
    DelimiterBytes delimiter;
    TextEncoding encoding;
    bool countUtf8;
};

void scanRange(const ScanPlan& plan, std::size_t begin, std::size_t end, ScanOutput& out,
               LoadProgress* progress) {
    try {
        if (plan.delimiter.bytes.size() == 1) {
            const char d = plan.delimiter.bytes[0];
            if (plan.countUtf8)
                scanOneByteDelimiter<true>(plan.text, begin, end, d, out, progress);
            else
                scanOneByteDelimiter<false>(plan.text, begin, end, d, out, progress);
        } else {
            scanAnyDelimiter(plan.text, begin, end, plan.delimiter, plan.encoding, out, progress);
        }
    } catch (...) {
        out.error = std::current_exception();
    }
}

[[noreturn]] void throwTooLarge(const QString& path, std::uint64_t needed,
                                std::uint64_t available) {
    throw PlatformError::cannotOpen(
        path, QStringLiteral("The file is too large for the memory available (%1 MB needed, %2 MB "
                             "free)")
                  .arg((needed >> 20) + 1)
                  .arg(available >> 20));
}

} // namespace

int LoadProgress::permille() const {
    const std::uint64_t total = m_total.load(std::memory_order_relaxed);
    if (total == 0)
        return 0;
    return int(
        std::min<std::uint64_t>(1000, m_done.load(std::memory_order_relaxed) * 1000 / total));
}

std::shared_ptr<const DataFile> loadDataFile(const LoadRequest& request, LoadProgress* progress) {
    const QString& path = request.path;
    const FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        throw PlatformError::cannotOpen(path, systemReason(errno));
    struct stat info;
    if (::fstat(fd.get(), &info) != 0)
        throw PlatformError::cannotOpen(path, systemReason(errno));
    if (S_ISDIR(info.st_mode))
        throw PlatformError::cannotOpen(path, systemReason(EISDIR));
    if (!S_ISREG(info.st_mode))
        throw PlatformError::cannotOpen(path, QStringLiteral("Not a regular file"));

    const auto size = std::size_t(info.st_size);
    const std::uint64_t available = availableMemory();
    if (std::uint64_t(size) + kMemoryReserve > available)
        throwTooLarge(path, size + kMemoryReserve, available);
    std::unique_ptr<FileBuffer> buffer;
    try {
        buffer = std::make_unique<FileBuffer>(size);
    } catch (const std::bad_alloc&) {
        throwTooLarge(path, size + kMemoryReserve, available);
    }
    if (progress)
        progress->begin(std::uint64_t(size) * 2);

    // Both halves are read at once: copying from the page cache is most of the work.
    char* text = buffer->data();
    const std::size_t half = size >= kParallelThreshold ? size / 2 : size;
    ReadResult first, second;
    {
        std::thread other;
        if (half < size)
            other = std::thread(readRange, fd.get(), text, half, size, std::ref(second), progress);
        readRange(fd.get(), text, 0, half, first, progress);
        if (other.joinable())
            other.join();
    }
    if (progress && progress->cancelled())
        return nullptr;
    if (first.error || second.error)
        throw PlatformError::cannotOpen(path,
                                        systemReason(first.error ? first.error : second.error));

    // The text ends at the first NUL, or where the file ended when it was read.
    std::size_t textEnd = first.got < half ? first.got : half + second.got;
    textEnd = std::min({textEnd, first.firstNul, second.firstNul});
    const std::size_t firstNonAscii = std::min(first.firstNonAscii, second.firstNonAscii);
    const bool nonAscii = firstNonAscii < textEnd;
    const TextEncoding encoding =
        !nonAscii || isValidUtf8(text + firstNonAscii, textEnd - firstNonAscii)
            ? TextEncoding::Utf8
            : TextEncoding::Windows1252;
    const ScanPlan plan{text, DelimiterBytes::from(request.delimiter, encoding), encoding,
                        nonAscii && encoding == TextEncoding::Utf8};

    // Lines are indexed and measured in two ranges that meet at a line start, so
    // the result does not depend on where the split falls.
    const int columns = std::max(1, request.measuredColumns);
    const std::size_t split =
        textEnd >= kParallelThreshold ? lineStartAfter(text, textEnd / 2, textEnd) : textEnd;
    ScanOutput head(columns), rest(columns);
    // An index must fit beside the text; each range may take half of what is left.
    const std::uint64_t spare =
        available > size + kMemoryReserve ? available - size - kMemoryReserve : 0;
    head.lineLimit = rest.lineLimit =
        std::size_t(std::min<std::uint64_t>(kMaxLoadableLines, spare / 2 / sizeof(std::uint64_t)));
    {
        std::thread other;
        if (split < textEnd)
            other =
                std::thread(scanRange, std::cref(plan), split, textEnd, std::ref(rest), progress);
        scanRange(plan, 0, split, head, progress);
        if (other.joinable())
            other.join();
    }
    if (progress && progress->cancelled())
        return nullptr;
    for (const ScanOutput* out : {&head, &rest}) {
        if (out->error) {
            try {
                std::rethrow_exception(out->error);
            } catch (const std::bad_alloc&) {
                throwTooLarge(path, size + kMemoryReserve + size, available);
            }
        }
    }
    if (head.tooManyLines || rest.tooManyLines ||
        head.starts.size() + rest.starts.size() > kMaxLoadableLines) {
        if (head.lineLimit < kMaxLoadableLines)
            throwTooLarge(path, size + kMemoryReserve + size, available);
        throw PlatformError::cannotOpen(
            path, QStringLiteral("The file has more than %1 lines, more than can be shown")
                      .arg(kMaxLoadableLines));
    }

    // A line with k fields gives its last field for every field n > k.
    std::vector<int> widest(std::size_t(columns), 0);
    std::int64_t tailSoFar = 0;
    for (std::size_t n = 0; n < widest.size(); ++n) {
        const std::int64_t w = std::max({head.widest[n], rest.widest[n], tailSoFar});
        widest[n] = int(std::min<std::int64_t>(w, INT_MAX / 8));
        tailSoFar = std::max({tailSoFar, head.tail[n], rest.tail[n]});
    }

    std::vector<LineStarts> segments;
    segments.push_back(std::move(head.starts));
    segments.push_back(std::move(rest.starts));
    return std::make_shared<const DataFile>(std::move(buffer), textEnd, encoding, plan.delimiter,
                                            std::move(segments), std::move(widest));
}
