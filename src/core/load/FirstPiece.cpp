#include "core/load/FirstPiece.h"

#include "core/file/TextSource.h"
#include "core/split/Quoting.h"
#include "platform/FileReader.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Where the piece's text ends for its load: right after its last line break.
// Nothing when the piece is not plain ASCII text or holds no break that surely
// ends a line (a CR at its very end may have its LF in the next piece).
std::optional<std::size_t> pieceEnd(const std::vector<char>& piece) {
    std::size_t begin = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
    if (byteOrderMarkOf(QByteArrayView(piece.data(), qsizetype(std::min<std::size_t>(
                                                         piece.size(), 3)))) == ByteOrderMark::Utf8)
        begin = 3;
    const bool plain = std::none_of(bytes + begin, bytes + piece.size(),
                                    [](unsigned char c) { return c == 0 || c > 0x7F; });
    if (!plain)
        return std::nullopt;
    for (std::size_t i = piece.size(); i > begin; --i) {
        const char c = piece[i - 1];
        if (c == '\n' || (c == '\r' && i < piece.size()))
            return i;
    }
    return std::nullopt;
}

// Whether quoted text may run on past the piece's end: an odd number of quotes
// before it (each quote the piece reads properly opens, closes or doubles), or
// a delimiter holding the quote, or an escape in the piece, which make their
// count say nothing.
bool endsInsideQuotes(const LoadRequest& request, const std::vector<char>& piece, std::size_t end) {
    if (!request.quoted)
        return false;
    const Quoting::Rule q = request.quoting;
    const auto pieceEnd = piece.begin() + std::ptrdiff_t(end);
    if (request.delimiter.contains(QLatin1Char(q.quote)) ||
        (!q.doubled() && std::find(piece.begin(), pieceEnd, q.escape) != pieceEnd))
        return true;
    return std::count(piece.begin(), pieceEnd, q.quote) % 2 != 0;
}

} // namespace

std::shared_ptr<const DataFile> loadFirstPiece(const LoadRequest& request, LoadProgress* progress) {
    // The last lines of a piece are records, not the file's footer lines.
    if (request.footerLines > 0)
        return nullptr;
    const std::size_t pieceBytes = std::max<std::size_t>(1, request.firstPiece);
    const FileReader file(request.path);
    if (file.opened().size / 4 <= pieceBytes)
        return nullptr;
    std::vector<char> piece(pieceBytes);
    const std::ptrdiff_t read = file.readAt(0, piece.data(), piece.size());
    if (read <= 0)
        return nullptr; // the whole load says why
    piece.resize(std::size_t(read));
    const std::optional<std::size_t> end = pieceEnd(piece);
    if (!end || endsInsideQuotes(request, piece, *end))
        return nullptr;
    LoadRequest first = request;
    first.textLimit = *end;
    first.sizeTaken = nullptr; // for the load of the whole file
    first.firstPiece = 0;
    std::shared_ptr<const DataFile> loaded = loadDataFile(first, progress);
    if (!loaded || loaded->lineCount() == 0 || loaded->notes().ordinaryQuotes > 0 ||
        loaded->notes().cutAtNul || loaded->notes().shrank || loaded->textSize() < *end)
        return nullptr;
    return loaded;
}

bool readFromSameFile(const DataFile& first, const DataFile& whole) {
    const auto* a = dynamic_cast<const FileText*>(&first.text());
    const auto* b = dynamic_cast<const FileText*>(&whole.text());
    return a && b && a->reader()->opened().sameFile(b->reader()->opened());
}
