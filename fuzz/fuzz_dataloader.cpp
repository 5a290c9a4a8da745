// The data file loader against the reference reading of unquoted text: with a
// delimiter from a table (multi-byte ones, and ones whose bytes differ between
// UTF-8 and Windows-1252), tiny read pieces and the two-thread split, every
// line's text, its cells and every column's widest field must be what the
// reference gives.
#include "core/load/DataFileLoader.h"
#include "FuzzSupport.h"
#include "platform/CpuLevel.h"
#include "platform/TextCodec.h"
#include "platform/TextLines.h"
#include "ReferenceSplit.h"

namespace {

const char16_t* const kDelimiters[] = {u",",       u";",       u"\t",     u" ",      u"|",
                                       u"::",      u":,",      u"aa",     u"ab",     u"\u00A7",
                                       u"\u20AC",  u"\u00FC",  u"\u00FF", u"\u0081", u"\U0001F600",
                                       u"\u00A7,", u",\u20AC", u"\r",     u""};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const QString delimiter = QString::fromUtf16(input.PickValueInArray(kDelimiters));
    const int columns = input.ConsumeIntegralInRange(1, 30);
    LoadRequest request;
    request.readChunk = input.ConsumeIntegralInRange<std::size_t>(1, 64);
    request.readBlock = input.ConsumeIntegralInRange<std::size_t>(1, 64);
    request.parallelThreshold = input.ConsumeBool() ? 1 : request.parallelThreshold;
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    const QByteArray text = QByteArray::fromStdString(bytes);
    request.path = scratchDirectory() + QStringLiteral("/data.txt");
    request.delimiter = delimiter;
    request.measuredColumns = columns;
    writeScratchFile(request.path, text);
    // A byte-order mark is not part of the first line, and UTF-16 is decoded
    // before it is split: tests of their own cover both.
    if (byteOrderMarkOf(text) != ByteOrderMark::None)
        return 0;

    // Each level of the processor's instructions in turn, by the input's size,
    // so that an input meets the same level in every run.
    limitCpuLevel(CpuLevel(size % 5));
    const auto file = loadDataFile(request);
    FUZZ_CHECK(file, QStringLiteral("no file"));
    const QStringList lines = decodeLines(text);
    const ReferenceSplit::Options options = ReferenceSplit::unquoted(delimiter);
    const QList<ReferenceSplit::Record> records =
        ReferenceSplit::read(ReferenceSplit::linesText(lines), options);
    FUZZ_CHECK(records.size() == lines.size(), shown(lines));
    FUZZ_CHECK(file->lineCount() == std::size_t(lines.size()),
               QStringLiteral("%1 lines, %2 expected").arg(file->lineCount()).arg(lines.size()));
    FUZZ_CHECK(file->encoding() == detectEncoding(textBeforeNul(text)), shown(lines));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        FUZZ_CHECK(file->lineText(std::size_t(i)) == lines[i],
                   shown(file->lineText(std::size_t(i))) + " / " + shown(lines[i]));
        const QStringList cells = file->cells(std::size_t(i), columns);
        const QStringList expected = ReferenceSplit::cellsOf(records[i], columns, options);
        FUZZ_CHECK(cells == expected,
                   QStringLiteral("line %1 by \"%2\": ").arg(i).arg(shown(delimiter)) +
                       shown(cells) + " / " + shown(expected));
    }
    FUZZ_CHECK(file->widestFields().size() == std::size_t(columns), QString());
    const std::vector<int> widest = ReferenceSplit::widestOf(records, columns, options);
    for (int n = 1; n <= columns; ++n) {
        const std::size_t c = std::size_t(n - 1);
        const int beyond = file->widestFields()[c] - widest[c];
        FUZZ_CHECK(beyond >= 0 && beyond <= widthOfCutCharacter(textBeforeNul(text)),
                   QStringLiteral("column %1 by \"%2\": %3 / %4")
                       .arg(n)
                       .arg(shown(delimiter))
                       .arg(file->widestFields()[c])
                       .arg(widest[c]));
    }
    // Every file is also read from a first piece, as the window shows a large
    // file's first rows before the whole is loaded.
    if (!text.isEmpty())
        checkFirstPiece(request, std::size_t(data[0]) % std::size_t(text.size() / 4 + 1) + 1, *file,
                        columns);
    // A quarter of the files are also read as they grow: a first part, then the rest.
    if (size % 4 == 2 && !text.isEmpty())
        checkGrowth(request, text, qsizetype(data[size - 1]) * 131 % (text.size() + 1), *file,
                    columns);
    return 0;
}
