/*
 * Checks sortRows and the collation keys behind text sorting against a plain stable sort with
 * QCollator. Generated or hand-written lines are loaded from a file, sorted in both directions
 * under a chosen locale, and compared with referenceOrder record by record, along with the kind
 * the column was found to be. The locale must be set before either side sorts, as the reference
 * takes its collator from the default one. Further tests rank texts by keys directly, cancel the
 * work, and try which cells count as numbers.
 */
#include "core/load/DataFileLoader.h"
#include "core/rows/CollationKeys.h"
#include "core/rows/RowSort.h"
#include "core/work/LoadProgress.h"
#include "RowLists.h"
#include "TestEnvironment.h"

#include <algorithm>
#include <QRegularExpression>
#include <QTest>
#include <random>

namespace {

std::shared_ptr<const DataFile> load(TestEnvironment& env, const QByteArray& bytes, int columns,
                                     bool quoted = false) {
    LoadRequest request(env.writeFile("data.csv", bytes), QStringLiteral(","), columns);
    request.quoted = quoted;
    return loadDataFile(request);
}

// The records in order, sorted the plain way: every cell cut on its own, the
// column's kind decided from all its cells, a stable sort of the whole records.
QList<int> referenceOrder(const DataFile& file, int columns, int column, SortDirection direction) {
    // An optional sign, then digits with at most one point, at either end or between them. Only 0
    // to 9 count as digits, and an exponent or a thousands separator makes the cell text.
    const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    QStringList cells;
    // Asking for a value past the last cell gives an empty string, so a column that is not shown
    // has only empty cells and the records stay in file order.
    for (std::size_t i = 0; i < file.lineCount(); ++i)
        cells << file.cells(i, columns).value(column);
    // A single cell that is neither empty nor a number makes the whole column text. Empty cells do
    // not decide anything.
    const bool numbers = std::all_of(cells.begin(), cells.end(), [&](const QString& cell) {
        return cell.isEmpty() || number.match(cell).hasMatch();
    });
    // Uses the default locale, which the test sets through LanguageForTest before it calls this.
    QCollator collator(QLocale{});
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QList<int> order;
    for (int i = 0; i < cells.size(); ++i)
        order << i;
    // Being stable, the sort keeps equal cells in file order in both directions. Descending is
    // therefore not ascending read backwards: for b, a, b it gives records 0, 2, 1, not 2, 0, 1.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const QString &x = cells[a], &y = cells[b];
        // Decided before the direction is looked at, so empty cells come last both ways. Two empty
        // cells are equal and keep their file order.
        if (x.isEmpty() || y.isEmpty())
            return !x.isEmpty() && y.isEmpty();
        // Gives -1, 0 or 1. Numbers are compared by value, so 7 and 7. are equal, as are 0 and -0,
        // and the file order decides between them.
        const int c = numbers ? (x.toDouble() < y.toDouble() ? -1 : x.toDouble() > y.toDouble())
                              : collator.compare(x, y);
        return direction == SortDirection::Ascending ? c < 0 : c > 0;
    });
    return order;
}

// Lines of three fields: a number (or an empty cell, now and then), a word of
// letters of both cases and accents (unless onlyAscii), and a long text whose first characters
// are mostly the same.
QByteArray generated(unsigned seed, int lines, bool quoted, bool onlyAscii = false) {
    std::mt19937 random(seed);
    QStringList pieces = {"a", "B", "b", "é", "É", "ch", "h", "c", "i", " ",   "-",  "1",
                          "0", "Z", "z", "ä", "å", "o",  "ö", "_", ".", "x y", "Ab", "AB"};
    if (onlyAscii)
        pieces.removeIf([](const QString& piece) { return piece.front().unicode() > 0x7f; });
    const auto word = [&](int length) {
        QString text;
        for (int i = 0; i < length; ++i)
            text += pieces[int(random() % pieces.size())];
        return text;
    };
    QByteArray bytes;
    for (int i = 0; i < lines; ++i) {
        QString line;
        // One line in eight has an empty first field and two in eight a whole or signed number;
        // the rest are eighths.
        switch (random() % 8) {
        case 0:
            break; // empty
        case 1:
            line += QString::number(int(random() % 100) - 50);
            break;
        case 2:
            line += QStringLiteral("+%1.%2").arg(random() % 7).arg(random() % 100);
            break;
        default:
            // Eighths from -125 to 124.875, which have at most six significant digits and so are
            // written exactly and without an exponent.
            line += QString::number(double(int(random() % 2000) - 1000) / 8);
        }
        line += u',';
        const QString middle = random() % 10 == 0 ? QString() : word(1 + int(random() % 4));
        // Written as "ab,""q", the field reads as the cell ab,"q, so both a delimiter and a quote
        // have to be understood before the text can be compared.
        line += quoted && random() % 4 == 0 ? u'"' + middle + QStringLiteral(",\"\"q\"") : middle;
        line += u',';
        // Takes 0 to 14 characters of the prefix, which is 14 long, and adds up to two pieces.
        // Many texts therefore differ only late, or not at all.
        line += QStringLiteral("common prefix ").left(int(random() % 15)) + word(int(random() % 3));
        bytes += line.toUtf8() + "\r\n";
    }
    return bytes;
}

// Lines of a line number and a field of texts as collation keys tell apart: accents, letter
// case, letters a language sorts as one, other scripts, long beginnings shared
// by many texts (longer than a key's kept prefix), numbers written as text,
// texts repeated (repeated in a hundred of the cells) and empty cells.
QByteArray unlikeTexts(unsigned seed, int lines, unsigned repeated) {
    std::mt19937 random(seed);
    const QStringList words = {"Éclair", "eclair", "ECLAIR", "Ölfass", "Olfass", "Åsa",     "Aasa",
                               "Zebra",  "chata",  "Cudo",   "hrad",   "Straße", "strasse", "Ελένη",
                               "Жук",    "жук",    "ǅemal",  "ﬁle",    "file",   "co-op",   "coop",
                               "Ünal",   "Unal",   "ÿ",      "z"};
    const auto word = [&] { return words[int(random() % words.size())]; };
    const QString shared = QStringLiteral("the same long beginning of many texts ");
    QByteArray bytes;
    QStringList earlier;
    for (int i = 0; i < lines; ++i) {
        QString cell;
        // Drawn for each line, even when the cell is then repeated from an earlier one. Kind 0
        // matches no branch below and leaves the cell empty.
        const unsigned kind = random() % 8;
        if (random() % 100 < repeated && !earlier.isEmpty())
            cell = earlier[int(random() % earlier.size())];
        else if (kind == 1)
            cell = QString::number(int(random() % 10'000'000) - 500);
        else if (kind == 2)
            cell = shared + word() + QString::number(random() % 1000);
        else if (kind > 2)
            cell = word() + QString::number(random() % 1000) + (random() % 3 ? QString() : word());
        // Only the first 500 cells that are not empty can be repeated, so in a long file the same
        // few texts come back often. A repeated cell is added as well, which makes it likelier to
        // be drawn again.
        if (!cell.isEmpty() && earlier.size() < 500)
            earlier << cell;
        // The line number comes first, so the text is column 1 and equal texts still belong to
        // different lines.
        bytes += QByteArray::number(i) + ',' + cell.toUtf8() + "\r\n";
    }
    return bytes;
}

} // namespace

class TestRowSort : public QObject {
    Q_OBJECT

private slots:
    void sortsAsTheStraightforwardWay_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("numbers");
        // Small cases by hand: signs, a point first or last, minus zero, spaces around a cell, an
        // empty name, an empty value, and a line without a delimiter, which has no second cell.
        const QByteArray people = "Émile,12\nann,-3.5\nBob,\nzoe,+.25\n,7\nÄrni,7.\n"
                                  "bob,12\n  cy  , 0 \ndan,-0\nAnn,x\nno delimiter\n";
        QTest::newRow("words") << people << 2 << 0 << false << "en_US" << false;
        QTest::newRow("numbers and one word") << people << 2 << 1 << false << "en_US" << false;
        // Cutting the lines before the one whose value is x leaves a column of numbers; the row
        // above, with that line, must sort as text.
        QTest::newRow("numbers") << people.left(people.indexOf("Ann,x")) << 2 << 1 << false
                                 << "en_US" << true;
        // Column 1 of a single shown column: the reference finds only empty cells and expects file
        // order.
        QTest::newRow("column not shown") << people << 1 << 1 << false << "en_US" << false;
        for (const QString locale : {"en_US", "sv_SE", "cs_CZ", "de_DE", "C"}) {
            for (int column = 0; column < 3; ++column) {
                // The seed changes with the column, but a column has the same lines in each
                // locale, so only the language's rules differ. Column 0 alone holds nothing but
                // numbers and empty cells.
                QTest::addRow("generated, %s, column %d", qPrintable(locale), column)
                    << generated(7 + column, 3000, false) << 3 << column << false << locale
                    << (column == 0);
            }
        }
        QTest::newRow("quoted") << generated(3, 2000, true) << 3 << 1 << true << "en_US" << false;
        // Texts told apart first and each distinct one given its key, or each
        // record's text given its key when nearly all differ; in C, which has no
        // keys, by the collator.
        for (const QString locale : {"en_US", "de_DE", "sv_SE", "cs_CZ", "da_DK", "C"}) {
            // In these rows 30 of 100 cells repeat an earlier text; in the ones below only 2 do,
            // so nearly all texts differ there.
            QTest::addRow("repeated texts, %s", qPrintable(locale))
                << unlikeTexts(11, 4000, 30) << 2 << 1 << false << locale << false;
            QTest::addRow("different texts, %s", qPrintable(locale))
                << unlikeTexts(13, 4000, 2) << 2 << 1 << false << locale << false;
        }
        QTest::newRow("many repeated texts")
            << unlikeTexts(12, 90'000, 30) << 2 << 1 << false << "sv_SE" << false;
        QTest::newRow("many different texts")
            << unlikeTexts(12, 90'000, 2) << 2 << 1 << false << "cs_CZ" << false;
        // Enough records to be cut up and sorted in parts.
        for (int column = 0; column < 3; ++column) {
            QTest::addRow("many, column %d", column)
                << generated(5, 70'000, false) << 3 << column << false << "en_US" << (column == 0);
            QTest::addRow("many, ASCII, column %d", column)
                << generated(5, 70'000, false, true) << 3 << column << false << "en_US"
                << (column == 0);
        }
    }
    void sortsAsTheStraightforwardWay() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, columns);
        QFETCH(int, column);
        QFETCH(bool, quoted);
        QFETCH(QString, locale);
        QFETCH(bool, numbers);
        // Must live until both sorts of the loop are done, since the expected order is worked out
        // under the same locale.
        LanguageForTest language(locale);
        TestEnvironment env;
        const auto file = load(env, bytes, columns, quoted);
        QVERIFY(file);
        for (const SortDirection direction :
             {SortDirection::Ascending, SortDirection::Descending}) {
            // Set anew for each direction, so a kind reported by the first sort cannot satisfy the
            // check of the second.
            SortKind kind = SortKind::Text;
            LoadProgress progress;
            const auto order = sortRows(*file, columns, column, direction, {}, &progress, &kind);
            QVERIFY(order);
            QCOMPARE(listOf(*order), referenceOrder(*file, columns, column, direction));
            // The kind is checked only for a column that is shown.
            if (column < columns)
                QCOMPARE(kind, numbers ? SortKind::Numbers : SortKind::Text);
        }
    }

    // The ranks of distinct texts by their collation keys against the collator's
    // order of the same texts.
    void collationKeysRankAsTheCollator_data() {
        QTest::addColumn<QString>("locale");
        for (const QString locale : {"en_US", "de_DE", "sv_SE", "cs_CZ", "da_DK"})
            QTest::newRow(qPrintable(locale)) << locale;
    }
    void collationKeysRankAsTheCollator() {
        QFETCH(QString, locale);
        QStringList texts;
        // Everything after the first comma is the text, as the line number stands before it.
        // Splitting at LF leaves the CR, which is removed here, and an empty piece at the end,
        // which goes with the empty cells below.
        for (const QString& line : QString::fromUtf8(unlikeTexts(3, 3000, 10)).split(u'\n'))
            texts << line.section(u',', 1).remove(u'\r');
        texts.removeAll(QString());
        texts.removeDuplicates();
        // Holds the bytes that the callback's views point into, so it must stay unchanged while
        // the ranking runs.
        std::vector<QByteArray> utf8;
        for (const QString& text : texts)
            utf8.push_back(text.toUtf8());
        std::vector<std::uint32_t> rank;
        EntrySort::Work work(nullptr);
        QVERIFY(rankByCollationKeys(
            QLocale(locale), utf8.size(),
            [&](std::size_t i) { return std::string_view(utf8[i].data(), utf8[i].size()); }, work,
            1, rank));
        QCOMPARE(rank.size(), utf8.size());
        QCollator collator{QLocale(locale)};
        // The same setting as in referenceOrder: the ranks have to ignore case, so eclair5 and
        // ECLAIR5 share one.
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        for (qsizetype i = 0; i < texts.size(); ++i) {
            // Compares text i with those whose index leaves the same remainder by 7, about a
            // seventh of all pairs, to keep the time down. For i = 9 these are 2, 9, 16 and so on,
            // so each text also meets itself.
            for (qsizetype j = i % 7; j < texts.size(); j += 7) {
                const int expected = collator.compare(texts[i], texts[j]);
                const std::uint32_t a = rank[std::size_t(i)], b = rank[std::size_t(j)];
                // Checks the order and the ties separately: a lower rank exactly when the collator
                // puts the text first, and an equal rank exactly when it calls the two equal.
                if ((expected < 0) != (a < b) || (expected == 0) != (a == b))
                    QFAIL(qPrintable(QStringLiteral("%1 against %2: %3, ranks %4 and %5")
                                         .arg(texts[i], texts[j])
                                         .arg(expected)
                                         .arg(a)
                                         .arg(b)));
            }
        }
    }

    void theCLocaleHasNoCollationKeys() {
        // The value 7 is there to be found again: when there are no keys, the function returns
        // false and must leave the ranks as they were, so that a caller can turn to the collator.
        std::vector<std::uint32_t> rank{7};
        EntrySort::Work work(nullptr);
        QVERIFY(!rankByCollationKeys(
            QLocale::c(), 1, [](std::size_t) { return "x"; }, work, 1, rank));
        QCOMPARE(rank, std::vector<std::uint32_t>{7});
    }

    void aCancelledSortGivesNothing() {
        TestEnvironment env;
        const auto file = load(env, generated(1, 500, false), 3);
        // Each column takes another kind of cells through the sort: numbers, short words, and
        // texts with a shared beginning.
        for (int column = 0; column < 3; ++column) {
            LoadProgress progress;
            progress.cancel();
            QVERIFY(!sortRows(*file, 3, column, SortDirection::Ascending, {}, &progress));
        }
        // Cancelled while the collation keys are made.
        LoadProgress progress;
        progress.cancel();
        EntrySort::Work work(&progress);
        std::vector<std::uint32_t> rank;
        // At this level a cancel is an exception, while false means that the locale has no keys.
        // sortRows, as checked above, gives an empty result instead.
        QVERIFY_THROWS_EXCEPTION(EntrySort::Cancelled,
                                 rankByCollationKeys(
                                     QLocale(QStringLiteral("en_US")), 10,
                                     [](std::size_t) { return "Éclair"; }, work, 10, rank));
    }

    void numbers_data() {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("number");
        QTest::addColumn<double>("value");
        QTest::newRow("integer") << "42" << true << 42.0;
        QTest::newRow("minus") << "-7" << true << -7.0;
        QTest::newRow("plus, point first") << "+.5" << true << 0.5;
        QTest::newRow("point last") << "3." << true << 3.0;
        QTest::newRow("leading zeros") << "007.250" << true << 7.25;
        QTest::newRow("sign alone") << "-" << false << 0.0;
        QTest::newRow("point alone") << "." << false << 0.0;
        QTest::newRow("two points") << "1.2.3" << false << 0.0;
        QTest::newRow("exponent") << "1e5" << false << 0.0;
        QTest::newRow("thousands") << "1,000" << false << 0.0;
        QTest::newRow("inner space") << "1 000" << false << 0.0;
        // Arabic-Indic digits, which Unicode counts as digits but the sort does not.
        QTest::newRow("other digits") << "١٢" << false << 0.0;
    }
    void numbers() {
        QFETCH(QString, cell);
        QFETCH(bool, number);
        QFETCH(double, value);
        double found = 0;
        // The value is compared only for cells that are numbers; for the others, the 0 in the
        // table is a filler.
        QCOMPARE(isNumber(cell, &found), number);
        if (number)
            QCOMPARE(found, value);
    }
};

QTEST_MAIN(TestRowSort)
#include "tst_rowsort.moc"
