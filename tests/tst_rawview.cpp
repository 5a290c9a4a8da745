/*
 * Checks the modal window that shows a file's text as plain lines: what it shows, what it reports
 * and how it is laid out. Opening the view holds up the caller until the view is closed, so the
 * checks go in through a callback: whileRawViewOpen fills a SeenView, runs the test's own
 * inspection and hands the record back once the view is gone. Messages gather in the
 * TestEnvironment and are read after that. The tests call ShowRawView through viewRaw, except the
 * last, which clicks the button in the main window.
 */
#include "MainWindowDriver.h"
#include "ModalWindow.h"
#include "QuorvelRawForm.h"
#include "TestEnvironment.h"

#include <functional>
#include <QFile>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTest>

namespace {

// What the raw view showed while it was open.
struct SeenView {
    QString caption;
    QString text;
    bool visible = false;
    bool modal = false;
};

using Inspection = std::function<void(TfRawViewOfForm&)>;

// Runs open, which brings up the raw view; once the view is up, records what it
// shows, runs inspect on it and closes it.
SeenView whileRawViewOpen(const std::function<void()>& open, const Inspection& inspect) {
    // Keeps visible false and the strings empty if the callback is never run. Tests that expect an
    // empty text therefore check visible as well, or they would pass with no view at all.
    SeenView seen;
    whileModalOpen<TfRawViewOfForm>(open, [&seen, &inspect](TfRawViewOfForm& form) {
        // Recorded before inspect runs, so keys or resizing sent by an inspection leave no trace
        // in seen.
        seen = {form.windowTitle(), form.mmo->toPlainText(), form.isVisible(), form.isModal()};
        // viewRaw passes nullptr by default, and calling an empty std::function would throw.
        if (inspect)
            inspect(form);
    });
    return seen;
}

SeenView viewRaw(const QString& path, const Inspection& inspect = nullptr) {
    return whileRawViewOpen([&path] { ShowRawView(path); }, inspect);
}

} // namespace

class TestRawView : public QObject {
    Q_OBJECT

private slots:
    void showsTheLinesOfTheFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        // The length is given because a byte array made from a C string alone would end at the
        // NUL. The shown text does end there, so six and seven are missing. CR LF, CR and LF each
        // break a line once, and two breaks in a row leave an empty line.
        QTest::newRow("mixed breaks and a NUL")
            << QByteArray("one\r\ntwo\rthree\n\nfour\r\rfive\0six\r\nseven", 38)
            << QString("one\ntwo\nthree\n\nfour\n\nfive");
        QTest::newRow("break at the end adds no line")
            << QByteArray("a;b\r\nc;d\r\n") << QString("a;b\nc;d");
        // Only CR followed by LF is a single break; here the LF ends x and the CR ends an empty
        // line.
        QTest::newRow("LF CR is two breaks") << QByteArray("x\n\ry") << QString("x\n\ny");
        QTest::newRow("empty file") << QByteArray() << QString();
        QTest::newRow("NUL first") << QByteArray("\0abc", 4) << QString();
        QTest::newRow("UTF-8") << QByteArray("K\xc3\xb6ln,\xe2\x82\xac")
                               << QStringLiteral("Köln,€");
        // The byte f6 cannot occur in UTF-8, so the text has to be read as Windows-1252, where 80
        // is the euro sign.
        QTest::newRow("Windows-1252")
            << QByteArray("K\xf6ln,\x80\r\nna\xefve") << QStringLiteral("Köln,€\nnaïve");
    }
    void showsTheLinesOfTheFile() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        TestEnvironment env;
        const QString path = env.writeFile("sales.csv", bytes);
        const SeenView seen = viewRaw(path);
        QVERIFY(seen.visible);
        QVERIFY(seen.modal);
        QCOMPARE(seen.caption, "Raw view of " + path);
        QCOMPARE(seen.text, expected);
        QVERIFY(env.messages.isEmpty());
    }

    void captionShowsThePathAsGiven() {
        TestEnvironment env;
        // The percent sign would matter if the path were used as a pattern, and the ü if it were
        // narrowed to ASCII; the caption must carry both unchanged.
        const QString path = env.writeFile("100% ü data.csv", "x");
        QCOMPARE(viewRaw(path).caption, "Raw view of " + path);
    }

    void readsTheFileAfreshEachTime() {
        TestEnvironment env;
        const QString path = env.writeFile("books.csv", "old,line\r\n");
        QCOMPARE(viewRaw(path).text, QString("old,line"));
        env.writeFile("books.csv", "new,line\r\nand,more\r\n");
        QCOMPARE(viewRaw(path).text, QString("new,line\nand,more"));
    }

    // The box is read-only, not taking typing it would never save: keys select
    // and copy, they type nothing.
    void typingChangesNothing() {
        TestEnvironment env;
        const QByteArray bytes("a,b\r\nc,d\r\n");
        const QString path = env.writeFile("data.csv", bytes);
        const SeenView seen = viewRaw(path, [](TfRawViewOfForm& form) {
            // A failed check leaves only the lambda: the test is marked as failed, but the lines
            // after viewRaw still run.
            QVERIFY(form.mmo->isReadOnly());
            form.mmo->setFocus();
            QTest::keyClicks(form.mmo, "typed");
            QTest::keyClick(form.mmo, Qt::Key_Delete);
            QTest::keyClick(form.mmo, Qt::Key_Backspace);
            QCOMPARE(form.mmo->toPlainText(), QString("a,b\nc,d"));
            QTest::keyClick(form.mmo, Qt::Key_A, Qt::ControlModifier);
            // Three characters, one separator for the break, three characters: 7, although the
            // file holds 10 bytes with its CR LF breaks.
            QCOMPARE(form.mmo->textCursor().selectedText().size(), 7);
        });
        QCOMPARE(seen.text, QString("a,b\nc,d"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        QCOMPARE(viewRaw(path).text, QString("a,b\nc,d"));
    }

    void fileThatCannotBeReadIsReportedAndTheBoxStaysEmpty_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("moved away") << "moved away.csv";
        QTest::newRow("named pipe") << "pipe"; // would wait for a writer
        QTest::newRow("endless device") << "/dev/zero";
    }
    void fileThatCannotBeReadIsReportedAndTheBoxStaysEmpty() {
        QFETCH(QString, name);
        TestEnvironment env;
        const QString path = env.filePath(name);
        // Only the pipe has to be made; the file of the first row must stay missing.
        if (name == "pipe")
            QVERIFY(env.makePipe(name));
        const SeenView seen = viewRaw(path);
        QCOMPARE(env.messages.size(), 1);
        const ShownMessage& report = env.messages.first();
        QCOMPARE(report.kind, MessageKind::Error);
        QCOMPARE(report.caption, QString("Error")); // as the other error messages
        // The reason that follows is not compared word for word. As this beginning ends in a
        // space, the check for a final full stop makes sure that some text does follow.
        QVERIFY2(report.text.startsWith("Cannot open file \"" + path + "\". "),
                 qPrintable(report.text));
        QVERIFY(report.text.endsWith('.'));
        QVERIFY(seen.visible);
        QCOMPARE(seen.caption, "Raw view of " + path);
        QCOMPARE(seen.text, QString());
    }

    void textTooLargeForTheBoxIsReported_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QByteArray>("fill");
        // A sparse file: its size is all that is looked at before reading.
        QTest::newRow("too many bytes") << "huge.csv" << kRawViewMostBytes + 1 << QByteArray();
        // A break at the end adds no line, so this many breaks make just one line more than the
        // limit. The CR LF row is one over as well, each pair being one break.
        QTest::newRow("too many lines")
            << "huge.csv" << qint64(0) << QByteArray(kRawViewMostLines + 1, '\n');
        QTest::newRow("too many CR LF lines")
            << "huge.csv" << qint64(0) << QByteArray("x\r\n").repeated(kRawViewMostLines + 1);
        // The path is text of the message, never part of its pattern.
        QTest::newRow("a name holding %1")
            << "up 100%1 %4.csv" << kRawViewMostBytes + 1 << QByteArray();
    }
    void textTooLargeForTheBoxIsReported() {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(QByteArray, fill);
        TestEnvironment env;
        // With a size above 0 the empty file written here is replaced by a sparse one of the same
        // name; with 0 the fill itself is what is too large.
        const QString path = env.writeFile(name, fill);
        if (size > 0)
            QVERIFY(env.writeSparseFile(name, size));
        const SeenView seen = viewRaw(path);
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages.first().kind, MessageKind::Error);
        QVERIFY2(env.messages.first().text.startsWith("Text exceeds memo capacity: \"" + path +
                                                      "\" holds "),
                 qPrintable(env.messages.first().text));
        QVERIFY(seen.visible);
        QCOMPARE(seen.text, QString());
    }

    void linesUpToTheLimitAreShown() {
        TestEnvironment env;
        const QString path =
            env.writeFile("full.csv", QByteArray("x\r\n").repeated(kRawViewMostLines));
        const SeenView seen = viewRaw(path);
        QVERIFY(env.messages.isEmpty());
        // The shown lines are joined by breaks, so a box filled to the limit holds one break fewer
        // than lines.
        QCOMPARE(seen.text.count('\n'), kRawViewMostLines - 1);
    }

    void windowLayout() {
        TestEnvironment env;
        // A line of 2000 letters and 500 short ones after it overflow the box both ways. The
        // horizontal bar has a range only if the long line is not wrapped.
        const QString path = env.writeFile("wide.csv", QByteArray(2000, 'w') + "\n" +
                                                           QByteArray("x\n").repeated(500));
        viewRaw(path, [](TfRawViewOfForm& form) {
            QCOMPARE(form.size(), QSize(632, 646));
            QVERIFY(form.minimumSize() != form.maximumSize());
            QVERIFY(form.windowFlags() & Qt::WindowMaximizeButtonHint);
            QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
            QCOMPARE(form.mmo->geometry(), form.rect());
            QVERIFY(form.mmo->horizontalScrollBar()->isVisible());
            QVERIFY(form.mmo->verticalScrollBar()->isVisible());
            QVERIFY(form.mmo->horizontalScrollBar()->maximum() > 0);
            form.resize(800, 500);
            QCOMPARE(form.mmo->geometry(), form.rect());
            QCOMPARE(form.mmo->font().pixelSize(), 11);
        });
    }

    void viewRawFileButtonShowsTheOpenFile() {
        TestEnvironment env;
        env.writeTypeList("Books\r\n");
        env.writeDescription("Books", "[General]\r\nNumCols=2\r\n");
        const QString path = env.writeFile("Books.csv", "a,b\rc,d\n");
        TfQuorvel window;
        window.show();
        QVERIFY(MainWindowDriver::chooseType(window, 0));
        MainWindowDriver::openFile(window, env, path);
        // A click on a disabled button does nothing, and the view awaited next would not come up.
        QVERIFY(window.btnViewRawFile->isEnabled());
        const SeenView seen = whileRawViewOpen(
            [&window] { QTest::mouseClick(window.btnViewRawFile, Qt::LeftButton); }, nullptr);
        QCOMPARE(seen.caption, "Raw view of " + window.dataFilePath());
        QCOMPARE(seen.text, QString("a,b\nc,d"));
        QVERIFY(env.messages.isEmpty());
    }
};

QTEST_MAIN(TestRawView)
#include "tst_rawview.moc"
