#include "core/load/DataFileLoader.h"

#include "core/file/TextSource.h"
#include "core/load/MemoryLoad.h"
#include "core/load/MemoryPolicy.h"
#include "core/load/PieceLoad.h"
#include "platform/FileBuffer.h"
#include "platform/FileReader.h"
#include "platform/MemoryLimits.h"

#include <algorithm>
#include <climits>

// A load goes through these stages, each in a file of its own:
//   RangeReader  reads a range of the file in pieces (and notes where the text ends),
//   HalfScan     scans the two halves as they are read and joins them at the seam,
//   RangeScan    scans a range again once the encoding and the quotes are known,
//   PieceLoad    the road in pieces that puts these together,
//   MemoryLoad   the road through memory (UTF-16, comments, long delimiters),
//   Scanned      what the stages hand on, made into a DataFile below;
// MemoryPolicy says what memory each may take.

namespace {

ByteOrderMark peekByteOrderMark(const FileReader& file) {
    char start[3] = {0, 0, 0};
    const std::ptrdiff_t n = file.readAt(0, start, sizeof start);
    return byteOrderMarkOf(QByteArrayView(start, n > 0 ? qsizetype(n) : 0));
}

// The stages' findings made into a DataFile over the open file, or over the text
// in buffer when it was read into memory.
std::shared_ptr<const DataFile> dataFileOf(Scanned s, std::shared_ptr<const FileReader> file,
                                           std::shared_ptr<FileBuffer> buffer, TextTail tail,
                                           std::size_t readBlock) {
    const QString& path = file->path();
    s.notes.writtenOver =
        !s.notes.shrank && writtenOver(*file, file->opened(), file->now(), s.textEnd, tail);
    s.requireAllLines(path, kMaxLoadableLines);
    std::vector<int> widest(s.head.widest.size(), 0);
    for (std::size_t n = 0; n < widest.size(); ++n) {
        const std::int64_t w = std::max(s.head.widest[n], s.rest.widest[n]);
        widest[n] = int(std::min<std::int64_t>(w, INT_MAX / 8));
    }
    s.notes.delimitedRecords = s.head.delimitedRecords + s.rest.delimitedRecords;
    s.notes.widerRecords = s.head.widerRecords + s.rest.widerRecords;
    s.notes.ordinaryQuotes = s.head.ordinaryQuotes + s.rest.ordinaryQuotes;
    std::vector<LineStarts> segments;
    segments.push_back(std::move(s.head.starts));
    segments.push_back(std::move(s.rest.starts));
    std::shared_ptr<const TextSource> text;
    if (buffer)
        text = std::make_shared<MemoryText>(std::move(buffer), s.textEnd);
    else
        text =
            std::make_shared<FileText>(file, s.textEnd, file->opened(), std::move(tail), readBlock);
    // Footer lines lie past the records' text.
    const std::size_t recordsEnd = std::min(s.recordsEnd, s.textEnd);
    return std::make_shared<const DataFile>(std::move(text), recordsEnd, s.encoding, s.rule,
                                            std::move(segments), std::move(widest), s.header,
                                            s.notes);
}

} // namespace

std::shared_ptr<const DataFile> loadDataFile(const LoadRequest& request, LoadProgress* progress) {
    const QString& path = request.path;
    auto file = request.textLimit ? std::make_shared<const FileReader>(path, request.textLimit)
                                  : std::make_shared<const FileReader>(path);
    const int columns = std::max(1, request.measuredColumns);
    Scanned s(columns);
    s.notes.fileSize = std::size_t(file->opened().size);
    s.available = availableMemory();
    // The index of each half may take half of what is left.
    s.lineLimit = MemoryPolicy::indexLimit(s.available, 0, 2, kMaxLoadableLines);
    s.head.lineLimit = s.rest.lineLimit = s.lineLimit;
    // Taken before anything is read, to tell afterwards whether the file was
    // written over while it was read.
    TextTail tail = TextTail::of(*file, s.notes.fileSize);
    if (request.sizeTaken)
        request.sizeTaken();

    const ByteOrderMark bom = peekByteOrderMark(*file);
    // A delimiter of one ASCII character is the same byte in every encoding the
    // file may turn out to have, so such a file is scanned while it is read.
    const bool inPieces = DelimiterBytes::from(request.delimiter, TextEncoding::Utf8).oneByte() &&
                          request.commentPrefix.isEmpty() && request.blankLinesAreRecords &&
                          request.footerLines <= 0 && !isUtf16(bom);
    std::optional<Scanned> scanned;
    std::shared_ptr<FileBuffer> buffer;
    if (inPieces)
        scanned = scanWhileReading(*file, request, bom == ByteOrderMark::Utf8 ? 3 : 0, progress,
                                   s.withoutScan());
    if (!inPieces || (!scanned && !(progress && progress->cancelled())))
        scanned = readAndScan(*file, request, bom, progress, std::move(s), buffer);
    if (!scanned)
        return nullptr;
    return dataFileOf(std::move(*scanned), std::move(file), std::move(buffer), std::move(tail),
                      request.readBlock);
}
