// The record scan with quoting (either quote character, doubled or escaped), comment lines, blank
// lines kept or left out and a header line against a straightforward reading of the decoded text
// (tests/ReferenceSplit.h): with tiny read pieces and the two-thread split,
// every record's cells, the header's, every column's widest field and the
// counts of wider and delimited records must agree.
#include "core/load/DataFileLoader.h"
#include "FuzzSupport.h"
#include "platform/CpuLevel.h"
#include "platform/TextCodec.h"
#include "platform/TextLines.h"
#include "ReferenceSplit.h"

namespace {

const char16_t* const kDelimiters[] = {u",",      u";",  u"\t", u" ", u"::",
                                       u"\u00A7", u"\"", u"'",  u"\\"};
const char16_t* const kComments[] = {u"", u"#", u"//", u"\""};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    LoadRequest request;
    request.delimiter = QString::fromUtf16(input.PickValueInArray(kDelimiters));
    request.commentPrefix = QString::fromUtf16(input.PickValueInArray(kComments));
    request.quoted = input.ConsumeBool();
    request.headerLine = input.ConsumeBool();
    request.measuredColumns = input.ConsumeIntegralInRange(1, 12);
    request.readChunk = input.ConsumeIntegralInRange<std::size_t>(1, 64);
    request.readBlock = input.ConsumeIntegralInRange<std::size_t>(1, 64);
    request.parallelThreshold = input.ConsumeBool() ? 1 : request.parallelThreshold;
    request.blankLinesAreRecords = input.ConsumeBool();
    const QByteArray text = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());
    // A third of the loads know the type's field count, which tells stray quotes.
    request.fields = size % 3 == 1 ? request.measuredColumns : 0;
    // The quote and the escape, taken from the size as well.
    request.quoting = fuzzedQuoting(size / 5);
    // Some leave lines out at the start, at the end, or both.
    if (size % 7 == 3) {
        request.skipLines = int(size % 4);
        request.footerLines = int(size / 7 % 3);
    }
    request.path = scratchDirectory() + QStringLiteral("/data.txt");
    writeScratchFile(request.path, text);
    // Byte-order marks and UTF-16 have tests of their own.
    if (byteOrderMarkOf(text) != ByteOrderMark::None)
        return 0;

    // Each level of the processor's instructions in turn, by the input's size,
    // so that an input meets the same level in every run.
    limitCpuLevel(CpuLevel(size % 5));
    const auto file = loadDataFile(request);
    FUZZ_CHECK(file, QStringLiteral("no file"));
    const QByteArrayView before = textBeforeNul(text);
    const QString decoded = decodeText(before, detectEncoding(before));
    ReferenceSplit::Options options{request.delimiter, request.quoted, request.commentPrefix,
                                    request.headerLine, request.fields};
    options.skipBlankLines = !request.blankLinesAreRecords;
    options.quote = QLatin1Char(request.quoting.quote);
    options.escape = request.quoting.doubled() ? QChar() : QLatin1Char(request.quoting.escape);
    options.skipLines = request.skipLines;
    options.footerLines = request.footerLines;
    QList<ReferenceSplit::Record> records = ReferenceSplit::read(decoded, options);
    const int columns = request.measuredColumns;
    const auto cellsOf = [&](const ReferenceSplit::Record& r) {
        return ReferenceSplit::cellsOf(r, columns, options);
    };
    FUZZ_CHECK(file->hasHeader() == (request.headerLine && !records.isEmpty()), shown(decoded));
    if (file->hasHeader()) {
        const QStringList expected = cellsOf(records.takeFirst());
        FUZZ_CHECK(file->headerCells(columns) == expected,
                   shown(file->headerCells(columns)) + " / " + shown(expected));
    }
    FUZZ_CHECK(
        file->lineCount() == std::size_t(records.size()),
        QStringLiteral("%1 records, %2 expected in ").arg(file->lineCount()).arg(records.size()) +
            shown(decoded));
    std::size_t wider = 0, delimited = 0;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QStringList cells = file->cells(std::size_t(i), columns);
        const QStringList expected = cellsOf(records[i]);
        FUZZ_CHECK(cells == expected,
                   QStringLiteral("record %1: ").arg(i) + shown(cells) + " / " + shown(expected));
        wider += records[i].raw.size() > columns;
        delimited += !records[i].raw.isEmpty();
    }
    const std::vector<int> widths = ReferenceSplit::widestOf(records, columns, options);
    const auto listed = [](const std::vector<int>& v) {
        QStringList out;
        for (const int n : v)
            out << QString::number(n);
        return out.join(u',');
    };
    const int slack = widthOfCutCharacter(before);
    bool widthsHold = file->widestFields().size() == widths.size();
    for (std::size_t c = 0; widthsHold && c < widths.size(); ++c)
        widthsHold =
            file->widestFields()[c] >= widths[c] && file->widestFields()[c] <= widths[c] + slack;
    FUZZ_CHECK(widthsHold,
               QStringLiteral("widths %1 / %2, by \"%3\"%4%5 comments \"%6\" in ")
                       .arg(listed(file->widestFields()), listed(widths), shown(request.delimiter),
                            request.quoted ? QStringLiteral(" quoted") : QString(),
                            request.headerLine ? QStringLiteral(" header") : QString(),
                            shown(request.commentPrefix)) +
                   shown(decoded));
    FUZZ_CHECK(file->notes().widerRecords == wider, shown(decoded));
    FUZZ_CHECK(file->notes().delimitedRecords == delimited, shown(decoded));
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
