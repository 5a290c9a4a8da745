// Export Shown Rows as a user runs it from the window: the rows the grid shows,
// filtered and sorted, written in the chosen format through a temporary file;
// cancelled and failed exports leaving nothing behind; the file shown never
// written over; and the dialog's choices.

#include "core/work/LoadProgress.h"
#include "platform/Settings.h"
#include "QuorvelMain.h"
#include "TestEnvironment.h"
#include "ui/ExportDialog.h"
#include "ui/FilterBar.h"
#include "ui/GridOrder.h"
#include "ui/GridTools.h"
#include "WindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace MainWindowDriver;

namespace {

// A type with quotes and a header line; its second caption is left to the
// header.
const QByteArray kHeader = "title;year;price\r\n";
const QByteArray kRecords = "\"Dune; part 1\";1965;9.5\r\n"
                            "Emma;1815;\"3\"\r\n"
                            "Zoë;2001;12\r\n"
                            "\"He said \"\"no\"\"\";1999;7\r\n";

void writeBooksType(const TestEnvironment& env) {
    env.writeTypeList("Books\r\n");
    env.writeDescription("Books", "[General]\r\nNumCols=3\r\nDelimiter=;\r\nQuoted=1\r\n"
                                  "HeaderLine=1\r\n[ColNames]\r\nElCaption1=Title\r\n"
                                  "ElCaption3=Price\r\n");
}

const QString kExportText = QStringLiteral("&Export Shown Rows...");

// The window with books.csv shown under the Books type.
struct ExportWindow : WindowFixture {
    ExportWindow() : WindowFixture(writeBooksType) {}
    ~ExportWindow() {
        ExportDialog::hook = nullptr;
        GridTools::exportObserver = nullptr;
    }

    bool open() {
        if (!showWithType())
            return false;
        openBytes("books.csv", kHeader + kRecords);
        return model()->file() != nullptr;
    }
    // Presses Ctrl+E, answering the export dialog with choice and the save
    // dialog with target.
    void exportAs(const ExportChoice& choice, const QString& target) {
        ExportDialog::hook = [choice](const ExportChoice&) { return choice; };
        env.saveAnswers.append(target);
        QTest::keyClick(w.strgrd, Qt::Key_E, Qt::ControlModifier);
    }
    // The files in the working directory, temporary ones included.
    QStringList files() const {
        return QDir(env.workDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

} // namespace

class TestExportWindow : public QObject {
    Q_OBJECT
private slots:
    void writesTheRowsShown_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("sortColumn");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("captions");
        QTest::addColumn<bool>("crlf");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("csv, filtered and sorted by price")
            << "a" << 2 << int(ExportFormat::Csv) << true << false
            << QByteArray("Title,year,Price\n"
                          "Emma,1815,3\n"
                          "\"He said \"\"no\"\"\",1999,7\n"
                          "Dune; part 1,1965,9.5\n");
        QTest::newRow("the type's own format, sorted by year, CR LF")
            << "" << 1 << int(ExportFormat::TypeDelimited) << false << true
            << QByteArray("Emma;1815;3\r\n"
                          "\"Dune; part 1\";1965;9.5\r\n"
                          "\"He said \"\"no\"\"\";1999;7\r\n"
                          "Zoë;2001;12\r\n");
        QTest::newRow("original records, every row: the file's records byte for byte")
            << "" << -1 << int(ExportFormat::OriginalRecords) << false << true << kRecords;
    }
    void writesTheRowsShown() {
        QFETCH(QString, filter);
        QFETCH(int, sortColumn);
        QFETCH(int, format);
        QFETCH(bool, captions);
        QFETCH(bool, crlf);
        QFETCH(QByteArray, expected);
        ExportWindow f;
        const QAction* exporting = f.action(kExportText); // in the grid's menu
        QVERIFY(exporting);
        QVERIFY(!exporting->isEnabled()); // no file yet
        QVERIFY(f.open());
        QVERIFY(exporting->isEnabled());
        if (!filter.isEmpty()) {
            f.w.filterBar()->setQuery(filter, 0);
            QVERIFY(f.w.gridOrder()->applyFilter());
        }
        if (sortColumn >= 0)
            QVERIFY(f.w.gridOrder()->sort(sortColumn, SortDirection::Ascending));
        f.exportAs({ExportFormat(format), captions, crlf}, f.env.filePath("out.txt"));
        QCOMPARE(f.env.messages.size(), 0);
        QCOMPARE(f.env.readFile("out.txt"), expected);
        QCOMPARE(f.files(), (QStringList{"books.csv", "out.txt"})); // no temporary left
        // The save dialog starts beside the file shown, under a name of its own.
        QCOMPARE(QFileInfo(f.env.suggestedSavePaths.value(0)).absolutePath(),
                 QFileInfo(f.env.filePath("books.csv")).absolutePath());
        QVERIFY(f.env.suggestedSavePaths.value(0) != f.env.filePath("books.csv"));
    }

    // Cancelled, an export leaves the file it would have replaced as it was and
    // no temporary file.
    void cancelledExportLeavesNothing() {
        ExportWindow f;
        QVERIFY(f.open());
        f.env.writeFile("out.csv", "old");
        GridTools::exportObserver = [](LoadProgress& progress) { progress.cancel(); };
        f.exportAs({ExportFormat::Csv, true, false}, f.env.filePath("out.csv"));
        QCOMPARE(f.env.messages.size(), 0);
        QCOMPARE(f.env.readFile("out.csv"), QByteArray("old"));
        QCOMPARE(f.files(), (QStringList{"books.csv", "out.csv"}));
    }

    void refusedExportSaysWhy_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("saying");
        QTest::newRow("a folder that does not exist") << "nowhere/out.csv"
                                                      << "Cannot write";
        QTest::newRow("the file shown") << "books.csv"
                                        << "Will not write over";
    }
    void refusedExportSaysWhy() {
        QFETCH(QString, target);
        QFETCH(QString, saying);
        ExportWindow f;
        QVERIFY(f.open());
        const QString path = QDir::toNativeSeparators(f.env.filePath(target));
        f.exportAs({ExportFormat::Csv, true, false}, path);
        QCOMPARE(f.env.messages.size(), 1);
        const ShownMessage& message = f.env.messages.constFirst();
        QCOMPARE(message.kind, MessageKind::Error);
        QVERIFY2(message.text.startsWith(saying + QLatin1Char(' ') + path),
                 qPrintable(message.text));
        QCOMPARE(f.env.readFile("books.csv"), kHeader + kRecords);
        QCOMPARE(f.files(), QStringList{"books.csv"});
    }

    // The captions row follows the format until the user ticks or clears it.
    void captionsFollowTheFormat() {
        ExportDialog dialog(nullptr, QStringLiteral(";"), {ExportFormat::Csv, true, false});
        auto* format = dialog.findChild<QComboBox*>(QStringLiteral("format"));
        auto* captions = dialog.findChild<QCheckBox*>(QStringLiteral("captions"));
        QVERIFY(format && captions);
        QCOMPARE(format->itemText(2), QStringLiteral("; as the type"));
        format->setCurrentIndex(3);
        QVERIFY(!captions->isChecked());
        format->setCurrentIndex(1);
        QVERIFY(captions->isChecked());
        captions->click();
        format->setCurrentIndex(0);
        QCOMPARE(dialog.choice(), (ExportChoice{ExportFormat::Csv, false, false}));
    }

    // The format and the line ends chosen last are offered next time.
    void remembersTheLastChoice() {
        TestEnvironment env;
        ExportDialog::hook = [](const ExportChoice&) {
            return ExportChoice{ExportFormat::OriginalRecords, true, true};
        };
        QVERIFY(ExportDialog::ask(nullptr, QStringLiteral(";")));
        ExportChoice offered;
        ExportDialog::hook = [&offered](const ExportChoice& choice) {
            offered = choice;
            return std::nullopt;
        };
        QVERIFY(!ExportDialog::ask(nullptr, QStringLiteral(";")));
        ExportDialog::hook = nullptr;
        QCOMPARE(offered, (ExportChoice{ExportFormat::OriginalRecords, false, true}));
        QCOMPARE(Settings::exportFormat(), QStringLiteral("original"));
    }
};

QTEST_MAIN(TestExportWindow)
#include "tst_exportwindow.moc"
