/*
 * Builds one table of 24 records in memory, turns it into variants that each differ from it in one
 * way, and measures how well a loaded file gives the records back. Cells become written fields,
 * fields become lines, and lines become the bytes of a Variant, which carries its type and
 * expected records along. shownRecords takes a file through the loader, and score and
 * unpollutedRecordsRight compare its rows with the expected ones, one by best match and the other
 * strictly in order. The table is computed from record indices alone, so each rebuild yields the
 * same cells.
 */
#include "Pollution.h"

#include "core/load/DataFileLoader.h"
#include "core/types/TypeChoice.h"

#include <algorithm>
#include <array>
#include <functional>
#include <QDate>

namespace Pollution {

namespace {

// The rows to pollute follow from this: 24 records give the indices 0, 11 and 23. Another count
// moves them, possibly onto records whose fields are written in quotes, and then the cell
// pollutions would damage quoted text instead of bare text.
constexpr int kRecords = 24;
// Has to agree with the number of captions in cleanHeader and of cells in cleanRecord, since
// rightType describes the table by it.
constexpr int kColumns = 12;
// The rows and columns a pollution of one cell is put at: first, middle, last.
constexpr std::array kRows{0, kRecords / 2 - 1, kRecords - 1};

// The lengths of these three arrays, 8, 7 and 4, are repeated as the moduli in cleanRecord; a
// shorter array with the old modulus would be read past its end. D'Arcy is there to need quoting
// when the quote character is an apostrophe.
const char* const kNames[] = {"Ann", "Bob", "Carla", "Dmitri", "Eve", "Farid", "D'Arcy", "Hana"};
const char* const kCities[] = {"Leeds", "Lyon", "Porto", "Graz", "Turku", "Bari", "Cork"};
const char* const kComments[] = {"delivered on time and checked twice by the warehouse team",
                                 "left at the \"back\" door as the customer asked on the phone",
                                 "second try after the courier found nobody at home",
                                 "gift wrapped with a card saying happy birthday to you"};

// Each cell is arithmetic on i, and none is empty, so each can count in a score. Record 1 is 1002,
// 2024-01-14, 07:17, 38, 7.31, AB-153, Bob, Lyon, the comment with the quoted word, Bob Lee, an
// address broken over two lines, and no. Every third record from 0 has a comma in its customer;
// records 1, 5, 9 and so on have both the quotes in the comment and the line break in the address.
QStringList cleanRecord(int i) {
    const QString street = QStringLiteral("%1 High Street").arg(3 + i * 7);
    const QString city = QString::fromLatin1(kCities[i % 7]);
    const QString name = QString::fromLatin1(kNames[i % 8]);
    return {QString::number(1001 + i),
            QDate(2024, 1, 1).addDays(i * 13).toString(Qt::ISODate),
            QStringLiteral("%1:%2")
                .arg(6 + i % 14, 2, 10, QChar(u'0'))
                .arg(i * 17 % 60, 2, 10, QChar(u'0')),
            QString::number(i * 37 % 250 + 1),
            QString::number(double(i * 731 % 10000) / 100.0, 'f', 2),
            QStringLiteral("AB-%1").arg(i * 53 % 900 + 100),
            name,
            city,
            QString::fromLatin1(kComments[i % 4]),
            i % 3 == 0 ? QStringLiteral("Lee, ") + name : name + QStringLiteral(" Lee"),
            i % 4 == 1 ? street + u'\n' + city : street + u' ' + city,
            i % 2 == 0 ? QStringLiteral("yes") : QStringLiteral("no")};
}

// How fields are quoted: the quote character, and whether a quote inside is
// escaped by a backslash rather than doubled.
struct Quotes {
    char quote = '"';
    bool backslash = false;
};

// A field as a careful writer puts it: in quotes, its quotes escaped, when it
// holds the delimiter, a quote or a line break.
QByteArray written(const QString& cell, const QString& delimiter, Quotes q = {}) {
    // The quote character is searched for in the UTF-8 bytes, which works because it is a single
    // ASCII character. Which fields get quotes depends on the delimiter: 07:17 stays bare between
    // commas but is quoted between colons.
    QByteArray bytes = cell.toUtf8();
    if (!cell.contains(delimiter) && !bytes.contains(q.quote) && !cell.contains(u'\n') &&
        !cell.contains(u'\r'))
        return bytes;
    // Backslashes are doubled before the quotes are escaped; the other way round, the backslashes
    // just put before the quotes would be doubled too and the quotes would no longer be escaped.
    if (q.backslash)
        bytes.replace("\\", "\\\\");
    // With doubling, the word "back" inside a field becomes ""back""; with a backslash it becomes
    // \"back\".
    bytes.replace(QByteArray(1, q.quote),
                  q.backslash ? QByteArray("\\") + q.quote : QByteArray(2, q.quote));
    return q.quote + bytes + q.quote;
}

QList<QByteArray> writtenFields(const QStringList& cells, const QString& delimiter, Quotes q = {}) {
    QList<QByteArray> fields;
    for (const QString& cell : cells)
        fields.append(written(cell, delimiter, q));
    return fields;
}

// A table as lines of text (a record with a line break inside is one entry),
// joined by its record end.
struct Lines {
    // The header is entry 0 in a clean table, so record r is entry r + 1. That holds only because
    // a line break inside a field does not start a new entry.
    QList<QByteArray> lines;
    QByteArray end = "\n";
    bool finalEnd = true;

    // An empty last entry gives a second line break at the end: the join ends the line before it,
    // and finalEnd adds one more. No lines at all give no bytes, whatever finalEnd says.
    QByteArray bytes() const {
        QByteArray out = lines.join(end);
        return finalEnd && !lines.isEmpty() ? out + end : out;
    }
};

TypeStore::TypeDescription rightType(const QString& delimiter) {
    TypeStore::TypeDescription d = TypeStore::TypeDescription::of(kColumns, delimiter);
    d.quoted = true;
    d.headerLine = true;
    return d;
}

Lines cleanLines(const QString& delimiter, Quotes q = {}) {
    Lines table;
    const QByteArray d = delimiter.toUtf8();
    table.lines.append(writtenFields(cleanHeader(), delimiter, q).join(d));
    for (const QStringList& record : cleanRecords())
        table.lines.append(writtenFields(record, delimiter, q).join(d));
    return table;
}

// For changes that damage no record: polluted stays empty and strayRows 0, so
// unpollutedRecordsRight demands all expected records and tolerates no additional row. A caller
// that adds a row which may show has to raise strayRows itself.
Variant wholeFile(const QString& kind, const Lines& lines, const TypeStore::TypeDescription& type,
                  QList<QStringList> expected = cleanRecords()) {
    return Variant{kind, QString(), lines.bytes(), type, std::move(expected), {}, 0};
}

// A variant for each cell of columns in each row of kRows, the record's fields
// changed by pollute (its fields as written, its cells; the column).
using CellPollution = std::function<QByteArray(QList<QByteArray>, const QStringList&, int)>;
void addCellVariants(std::vector<Variant>& out, const QString& kind, std::vector<int> columns,
                     const CellPollution& pollute) {
    // The table is written anew for each position, so damage never adds up from one variant to the
    // next. For row 11 the line replaced is 12, after the header, the position reads "row 12", and
    // polluted holds 11, the index into expected.
    for (const int row : kRows) {
        for (const int column : columns) {
            Lines table = cleanLines(QStringLiteral(","));
            const QStringList cells = cleanRecords()[row];
            table.lines[row + 1] =
                pollute(writtenFields(cells, QStringLiteral(",")), cells, column);
            out.push_back(Variant{kind,
                                  QStringLiteral("row %1 column %2").arg(row + 1).arg(column + 1),
                                  table.bytes(),
                                  rightType(QStringLiteral(",")),
                                  cleanRecords(),
                                  {row},
                                  0});
        }
    }
}

void addCellPollutions(std::vector<Variant>& out) {
    // The column must have a neighbour to its right, so 10 is the last one possible. In the first
    // record column 0 turns 1001 and 2024-01-01 into 10012024-01-01, leaving 11 fields.
    addCellVariants(out, QStringLiteral("missing delimiter"), {0, 4, 10},
                    [](QList<QByteArray> fields, const QStringList&, int c) {
                        fields[c] += fields[c + 1];
                        fields.removeAt(c + 1);
                        return fields.join(',');
                    });
    // The added comma falls in the middle of a field written without quotes, so it does split:
    // 1001 becomes 10,01 and the row has 13 fields.
    addCellVariants(out, QStringLiteral("extra delimiter"), {0, 6, 8},
                    [](QList<QByteArray> fields, const QStringList&, int c) {
                        fields[c].insert(fields[c].size() / 2, ',');
                        return fields.join(',');
                    });
    // The quote is opened and not closed within its own field, so a reader that trusts it runs on
    // past the following delimiters, and from column 11 past the record end.
    addCellVariants(out, QStringLiteral("stray quote at a field's start"), {1, 6, 11},
                    [](QList<QByteArray> fields, const QStringList&, int c) {
                        fields[c].prepend('"');
                        return fields.join(',');
                    });
    // The field does not begin with a quote here: 2024-01-01 becomes 2024-"01-01, and yes becomes
    // y"es.
    addCellVariants(out, QStringLiteral("stray quote inside a field"), {1, 6, 11},
                    [](QList<QByteArray> fields, const QStringList&, int c) {
                        fields[c].insert(fields[c].size() / 2, '"');
                        return fields.join(',');
                    });
    // The pollution replaces the whole row, so the column is ignored and the single 0 just yields
    // one variant per row. The raw cells are joined without any quoting, which leaves the comma of
    // "Lee, Ann" bare in the first record.
    addCellVariants(
        out, QStringLiteral("row delimited by spaces"), {0},
        [](QList<QByteArray>, const QStringList& cells, int) { return cells.join(u' ').toUtf8(); });
}

QByteArray headerOf(const QStringList& cells) {
    return writtenFields(cells, QStringLiteral(",")).join(',');
}

void addOuterLines(std::vector<Variant>& out) {
    const QString comma = QStringLiteral(",");
    Lines table = cleanLines(comma);
    table.finalEnd = false;
    out.push_back(wholeFile(QStringLiteral("no trailing line break"), table, rightType(comma)));
    // The same table serves both variants, so the final end is restored before the empty entry is
    // added; without it the file would end in a single line break.
    table.finalEnd = true;
    table.lines.append(QByteArray());
    TypeStore::TypeDescription blanksOut = rightType(comma);
    blanksOut.blankLinesAreRecords = false;
    out.push_back(wholeFile(QStringLiteral("double trailing line break"), table, blanksOut));

    table = cleanLines(comma);
    table.lines.removeFirst();
    TypeStore::TypeDescription noHeader = rightType(comma);
    noHeader.headerLine = false;
    out.push_back(wholeFile(QStringLiteral("no header"), table, noHeader));

    const QByteArray group =
        headerOf({"Order", "", "", "", "", "", "Customer", "", "", "", "", ""});
    const QByteArray units =
        headerOf({"#", "yyyy-mm-dd", "hh:mm", "pcs", "EUR", "", "", "", "", "", "", "y/n"});
    // The captions stay the last header line, right above the data: with one more line the order
    // is group, captions; with two it is group, units, captions. headerLines counts them all, 2 or
    // 3.
    for (const int extra : {1, 2}) {
        table = cleanLines(comma);
        table.lines.insert(0, group);
        if (extra == 2)
            table.lines.insert(1, units);
        TypeStore::TypeDescription d = rightType(comma);
        d.headerLines = 1 + extra;
        out.push_back(wholeFile(QStringLiteral("%1 header lines").arg(1 + extra), table, d));
    }

    table = cleanLines(comma);
    table.lines = QList<QByteArray>{"Orders of the shop, week 23", "Exported 2024-06-07 08:00",
                                    QByteArray()} +
                  table.lines;
    TypeStore::TypeDescription skipped = rightType(comma);
    // Covers the two text lines and the blank one, so that the captions are the first line left
    // and are taken as the header.
    skipped.skipLines = 3;
    out.push_back(wholeFile(QStringLiteral("preamble before a blank line"), table, skipped));
}

void addTableShapes(std::vector<Variant>& out) {
    const QString comma = QStringLiteral(",");
    Lines table = cleanLines(comma);
    const QByteArray header = table.lines.front();
    // Entries 0 to 12 are the header and the first 12 records, so the blank line goes in at 13 and
    // the repeated header at 14, before record 12. The type leaves the blank line out, while the
    // repeated header may show as a row, hence the one stray row.
    table.lines.insert(kRecords / 2 + 1, QByteArray());
    table.lines.insert(kRecords / 2 + 2, header);
    TypeStore::TypeDescription blanksOut = rightType(comma);
    blanksOut.blankLinesAreRecords = false;
    Variant two = wholeFile(QStringLiteral("two tables one after the other"), table, blanksOut);
    two.strayRows = 1;
    out.push_back(two);

    table = cleanLines(comma);
    table.lines = table.lines.mid(0, 1);
    out.push_back(wholeFile(QStringLiteral("only a header"), table, rightType(comma), {}));
    table = cleanLines(comma);
    table.lines = table.lines.mid(0, 2);
    out.push_back(wholeFile(QStringLiteral("one data row"), table, rightType(comma),
                            cleanRecords().mid(0, 1)));
}

void addOtherDialects(std::vector<Variant>& out) {
    // Quoting moves with the delimiter: a colon forces quotes round the times, and with any of
    // these four "Lee, Ann" needs none.
    for (const QString& delimiter :
         {QStringLiteral(";"), QStringLiteral("\t"), QStringLiteral("|"), QStringLiteral(":")}) {
        const QString name = delimiter == u"\t" ? QStringLiteral("tab") : delimiter;
        out.push_back(wholeFile(QStringLiteral("delimiter %1").arg(name), cleanLines(delimiter),
                                rightType(delimiter)));
    }
    const QString comma = QStringLiteral(",");
    for (const char* end : {"\r", "\r\n"}) {
        Lines table = cleanLines(comma);
        // Only the record ends change; the line break inside an address remains a lone LF within
        // its quotes.
        table.end = end;
        out.push_back(wholeFile(QByteArray(end) == "\r" ? QStringLiteral("CR record ends")
                                                        : QStringLiteral("CR LF record ends"),
                                table, rightType(comma)));
    }
    // Other quote characters and escapes, which the type names.
    for (const Quotes q : {Quotes{'\'', false}, Quotes{'"', true}}) {
        TypeStore::TypeDescription type = rightType(comma);
        type.quoting = {q.quote, q.backslash ? '\\' : '\0'};
        out.push_back(wholeFile(q.backslash ? QStringLiteral("quotes escaped by a backslash")
                                            : QStringLiteral("single quotes"),
                                cleanLines(comma, q), type));
    }
}

} // namespace

QStringList cleanHeader() {
    return {"Id",   "Date", "Time",    "Quantity", "Price",   "Code",
            "Name", "City", "Comment", "Customer", "Address", "Paid"};
}

QList<QStringList> cleanRecords() {
    QList<QStringList> records;
    for (int i = 0; i < kRecords; ++i)
        records.append(cleanRecord(i));
    return records;
}

std::vector<Variant> variants() {
    std::vector<Variant> out;
    out.push_back(wholeFile(QStringLiteral("clean"), cleanLines(QStringLiteral(",")),
                            rightType(QStringLiteral(","))));
    addCellPollutions(out);
    addOuterLines(out);
    addTableShapes(out);
    addOtherDialects(out);
    return out;
}

// The request is made with at least one column, then given the type's own count as its fields
// after splitAs has applied the type. A null result from the loader gives an empty list.
QList<QStringList> shownRecords(const QString& path, const TypeStore::TypeDescription& type) {
    const int columns = type.numberOfColumns;
    LoadRequest request{path, type.delimiter, std::max(1, columns)};
    TypeChoice::splitAs(type, request);
    request.fields = columns;
    const auto file = loadDataFile(request);
    QList<QStringList> shown;
    for (std::size_t i = 0; file && i < file->lineCount(); ++i)
        shown.append(file->cells(i, columns));
    return shown;
}

namespace {

// Compares by position, up to the end of the shorter record, so a cell that has moved one column
// over does not count even if its text is right.
int sameCells(const QStringList& a, const QStringList& b) {
    int same = 0;
    for (qsizetype c = 0; c < std::min(a.size(), b.size()); ++c)
        same += !a[c].isEmpty() && a[c] == b[c];
    return same;
}

int filledCells(const QStringList& cells) {
    return int(
        std::count_if(cells.begin(), cells.end(), [](const QString& c) { return !c.isEmpty(); }));
}

// A record as shown beside one expected: the grid's empty cells past the
// expected ones aside.
bool sameRecord(const QStringList& shown, const QStringList& expected) {
    // A shown record with fewer cells still matches if the expected cells it lacks are empty: a, b
    // equals a, b, "" but not a, b, c.
    if (shown.size() < expected.size())
        return shown == expected.mid(0, shown.size()) &&
               filledCells(expected.mid(shown.size())) == 0;
    return shown.mid(0, expected.size()) == expected &&
           filledCells(shown.mid(expected.size())) == 0;
}

} // namespace

// Pairs greedily in the order shown, at a cost of shown times expected comparisons. A row that
// keeps its first 10 cells and has its last two run together still finds its record and adds 10 to
// rightCells, but nothing to rightRecords.
Score score(const QList<QStringList>& shown, const QList<QStringList>& expected) {
    Score s;
    s.shownRecords = int(shown.size());
    s.expectedRecords = int(expected.size());
    std::vector<bool> paired(std::size_t(expected.size()), false);
    for (const QStringList& record : shown) {
        s.shownCells += filledCells(record);
        int best = -1, bestSame = 0;
        for (qsizetype e = 0; e < expected.size(); ++e) {
            // A record already paired counts as sharing nothing, so a row shown twice cannot earn
            // its cells twice. On a tie the earlier expected record wins, because only a larger
            // count replaces the best.
            const int same = paired[std::size_t(e)] ? 0 : sameCells(record, expected[e]);
            if (same > bestSame) {
                best = int(e);
                bestSame = same;
            }
        }
        // A row sharing no filled cell with a free record stays unpaired; its cells are already in
        // shownCells, so it lowers precision.
        if (best < 0)
            continue;
        paired[std::size_t(best)] = true;
        s.rightCells += bestSame;
        s.rightRecords += sameRecord(record, expected[best]);
    }
    for (const QStringList& record : expected)
        s.expectedCells += filledCells(record);
    return s;
}

// Walks the shown rows once, with next at the expected record due. A row that is not that record
// is counted and passed over without moving next, so a swapped or lost record leaves next standing
// and is the one reported. why is written only on failure and must not be null.
bool unpollutedRecordsRight(const QList<QStringList>& shown, const Variant& variant, QString* why) {
    qsizetype next = 0, unmatched = 0;
    const auto skipPolluted = [&] {
        while (next < variant.expected.size() &&
               std::find(variant.polluted.begin(), variant.polluted.end(), int(next)) !=
                   variant.polluted.end())
            ++next;
    };
    // Needed before the first row as well as after each match, since record 0 may itself be
    // polluted; next then starts at 1.
    skipPolluted();
    for (const QStringList& record : shown) {
        if (next < variant.expected.size() && sameRecord(record, variant.expected[next])) {
            ++next;
            skipPolluted();
        } else {
            ++unmatched;
        }
    }
    if (next < variant.expected.size()) {
        *why = QStringLiteral("record %1 not shown: %2")
                   .arg(next + 1)
                   .arg(variant.expected[next].join(u'|'));
        return false;
    }
    // Each polluted record may account for one row, right or wrong, because even one shown intact
    // is never matched and lands in unmatched. With one polluted record and no stray rows, a
    // second such row fails the check.
    if (unmatched > qsizetype(variant.polluted.size()) + variant.strayRows) {
        *why = QStringLiteral("%1 rows shown that are no record").arg(unmatched);
        return false;
    }
    return true;
}

} // namespace Pollution
