// The filter and find against the plain way: every record's cells, as the grid
// shows them, tested with QString::contains. Records are picked out by the
// searched text's bytes before their cells are cut, so text with quotes, blanks,
// characters outside ASCII and letters that other characters fold to (the
// Kelvin sign, the long s) must still find exactly the cells that hold it.
#include "core/load/DataFileLoader.h"
#include "core/rows/CellSearch.h"
#include "core/rows/RowFilter.h"
#include "FuzzSupport.h"
#include "platform/TextCodec.h"

namespace {

const char16_t* const kDelimiters[] = {u",", u";", u"\t", u" ", u"\u00A7"};

// Find through the columns as the grid shows them, one perhaps left out and
// the others in another order (taken from the text's size, so that the corpus
// goes on serving), against the first cell met the plain way.
void checkFindThroughShown(const DataFile& file, int columns, CellQuery query, qsizetype size) {
    for (int i = 0; i < columns; ++i) {
        const int c = int((i + size) % columns);
        if (columns == 1 || c != int(size / 7 % columns))
            query.shown.push_back(c);
    }
    const Qt::CaseSensitivity cs = query.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    std::optional<CellPosition> expected;
    for (std::size_t i = 0; i < file.lineCount() && !expected && !query.text.isEmpty(); ++i) {
        const QStringList cells = file.cells(i, columns);
        for (const int c : query.shown) {
            if ((query.column < 0 || c == query.column) && cells[c].contains(query.text, cs)) {
                expected = CellPosition{i, c};
                break;
            }
        }
    }
    const SearchOutcome outcome =
        findCell(file, columns, query, std::nullopt, SearchDirection::Forward);
    FUZZ_CHECK(outcome.found == expected,
               QStringLiteral("through the shown columns: found %1 %2")
                   .arg(outcome.found ? qlonglong(outcome.found->row) : -1)
                   .arg(outcome.found ? outcome.found->column : -1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    LoadRequest request;
    request.delimiter = QString::fromUtf16(input.PickValueInArray(kDelimiters));
    request.quoted = input.ConsumeBool();
    request.quoting = fuzzedQuoting(size / 3);
    request.measuredColumns = input.ConsumeIntegralInRange(1, 6);
    request.readBlock = input.ConsumeIntegralInRange<std::size_t>(1, 64);
    RowFilterQuery query;
    query.matchCase = input.ConsumeBool();
    query.column = input.ConsumeIntegralInRange(-1, request.measuredColumns);
    query.text = fuzzedText(input, 3);
    const QByteArray text = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());
    request.path = scratchDirectory() + QStringLiteral("/data.txt");
    writeScratchFile(request.path, text);
    if (byteOrderMarkOf(text) != ByteOrderMark::None)
        return 0;

    const auto file = loadDataFile(request);
    FUZZ_CHECK(file, QStringLiteral("no file"));
    const int columns = request.measuredColumns;
    const Qt::CaseSensitivity cs = query.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QList<std::size_t> expected;
    for (std::size_t i = 0; i < file->lineCount(); ++i) {
        const QStringList cells = file->cells(i, columns);
        for (int c = 0; c < columns; ++c) {
            if ((query.column < 0 || c == query.column) && cells[c].contains(query.text, cs)) {
                expected << i;
                break;
            }
        }
    }
    const auto found = filterRows(*file, columns, query);
    FUZZ_CHECK(found, QStringLiteral("no rows"));
    QList<std::size_t> rows;
    for (std::size_t row = 0; row < found->size(); ++row)
        rows << (*found)[row];
    const auto listed = [](const QList<std::size_t>& list) {
        QStringList texts;
        for (const std::size_t n : list)
            texts << QString::number(n);
        return texts.join(u',');
    };
    FUZZ_CHECK(
        rows == expected,
        QStringLiteral("\"%1\": %2 / %3").arg(shown(query.text), listed(rows), listed(expected)));

    // Find goes the same way; an empty text finds nothing.
    const CellQuery cellQuery{query.text, query.matchCase, false, query.column, {}};
    const SearchOutcome outcome =
        findCell(*file, columns, cellQuery, std::nullopt, SearchDirection::Forward);
    const bool findsAny = !query.text.isEmpty() && !expected.isEmpty();
    FUZZ_CHECK(outcome.found.has_value() == findsAny, shown(query.text));
    if (findsAny)
        FUZZ_CHECK(
            outcome.found->row == expected.front(),
            QStringLiteral("found in %1, not %2").arg(outcome.found->row).arg(expected.front()));
    checkFindThroughShown(*file, columns, cellQuery, text.size());
    return 0;
}
