/*
 * Checks the help text, the window that shows it and the about window, both as built and as opened
 * by their buttons. The modal windows block the call that opens them, so whileModalOpen and
 * whileAboutBoxOpen run the checks from inside while the window is up. What must hold afterwards
 * is carried out of those lambdas in local variables. Sizes and places are compared with the
 * designed ones plus whatever the labels had to grow for the font in use. Where the type list or
 * the documentation lies depends on the environment, so the expected paths are worked out anew in
 * the tests.
 */
#include "core/types/TypeStore.h"
#include "ModalWindow.h"
#include "QuorvelAboutBox.h"
#include "QuorvelConst.h"
#include "QuorvelMain.h"
#include "TestEnvironment.h"
#include "ui/HelpWindow.h"
#include "ui/ReadableColour.h"

#include <functional>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

namespace {

// The labels of the About window and where they were designed, top to bottom.
QList<std::pair<QString, QRect>> designedLabels() {
    // Rectangles are x, y, width and height inside the window. The names are object names, by
    // which findChild looks the labels up, and aboutLabels_data takes the entries by position, so
    // their order has to stay.
    return {{"lblAboutSpiel", QRect(16, 16, 377, 41)},
            {"lblBooksLink", QRect(16, 72, 385, 33)},
            {"lblAboutSpiel2", QRect(16, 116, 385, 57)},
            {"lblAboutSpiel3", QRect(16, 176, 385, 63)}};
}

// Runs open, which brings up the about window; once it is up, runs inspect on it
// and closes it. False when no about window came up.
bool whileAboutBoxOpen(const std::function<void()>& open,
                       const std::function<void(TfAboutQuorvel&)>& inspect) {
    // Stays false when inspect is never reached, which the caller could not otherwise tell from
    // checks that passed. A box that is up but hidden or not modal gives false as well.
    bool seen = false;
    whileModalOpen<TfAboutQuorvel>(open, [&seen, &inspect](TfAboutQuorvel& box) {
        seen = box.isVisible() && box.isModal();
        inspect(box);
    });
    return seen;
}

// Null when no label has that object name, so a renamed label shows up here first.
QLabel* labelNamed(TfAboutQuorvel& box, const QString& name) {
    return box.findChild<QLabel*>(name);
}

// Pixels of exactly colour inside the label's area of the window.
int pixelsOf(const QImage& window, const QRect& area, const QColor& colour) {
    // bottom() and right() of a QRect are the last row and column inside it, hence the <= in both
    // loops. Only the exact colour counts, so the blended pixels at the edges of letters are left
    // out.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += window.pixelColor(x, y).rgb() == colour.rgb();
    return count;
}

} // namespace

// Receives the addresses the about window asks the desktop to open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this slot by its name, so it has to stay a slot called open that
    // takes a QUrl. Addresses are appended rather than replaced, so that a link opened twice would
    // be noticed.
    void open(const QUrl& url) { urls.append(url); }
};

class TestHelpAbout : public QObject {
    Q_OBJECT

private:
    // Splits the text afresh on each call. Line numbers in the tests below are positions in this
    // list, counted from 0.
    static QStringList helpLines() { return QuorvelConst::helpText().split("\r\n"); }

private slots:
    void helpTextIsLinesJoinedWithCrLf() {
        const QString text = QuorvelConst::helpText();
        // The forty-two lines of the steps come first; what follows explains splitting.
        QVERIFY(helpLines().size() > 42);
        QCOMPARE(helpLines()[42], QString());
        QVERIFY(text.contains("\"passwd\" uses \"passwd\""));
        QVERIFY(!text.endsWith('\n'));
        QVERIFY(!text.endsWith('\r'));
        // No break other than CR LF.
        QCOMPARE(text.count('\r'), helpLines().size() - 1);
        QCOMPARE(text.count('\n'), helpLines().size() - 1);
        for (const QString& line : helpLines())
            QVERIFY2(!line.endsWith(' '), qPrintable(line));
    }

    void helpTextLines_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("line");
        // The blank lines are listed as well as the wording: they pin where the paragraphs begin,
        // so a line added or lost in the steps shifts at least one of them.
        QTest::newRow("first")
            << 0 << QString("In order to use this utility, you must first \"tell\" it about");
        QTest::newRow("blank after the opening") << 2 << QString();
        QTest::newRow("blank before the steps") << 6 << QString();
        QTest::newRow("first step") << 7
                                    << QString("1) Select the \"Describe a New File Type\" button. "
                                               "The \"Describe a New...\"");
        QTest::newRow("indented") << 8 << QString("   form will display.");
        QTest::newRow("indented example") << 19 << QString("   would be 7.");
        QTest::newRow("last step") << 27
                                   << QString("7) Once you finish adding all the "
                                              "information, select the \"Save Changes\"");
        QTest::newRow("blank after the steps") << 29 << QString();
        QTest::newRow("blank before populating") << 35 << QString();
        QTest::newRow("blank before the raw view") << 39 << QString();
        QTest::newRow("raw view")
            << 40
            << QString("If you want to view the file itself (in its raw form), select the "
                       "\"View Raw File\"");
        QTest::newRow("last") << 41 << QString("button.");
    }
    void helpTextLines() {
        QFETCH(int, index);
        QFETCH(QString, line);
        QCOMPARE(helpLines().at(index), line);
    }

    void helpTextIndentsAreThreeSpaces() {
        QStringList indented;
        for (const QString& line : helpLines()) {
            if (line.startsWith(' '))
                indented << line;
        }
        // Counted over the whole text, the part after the steps included, so a new indented line
        // anywhere in the help means a new number here.
        QCOMPARE(indented.size(), 15);
        for (const QString& line : indented)
            QVERIFY2(line.startsWith("   ") && line.at(3) != ' ', qPrintable(line));
    }

    // The step-by-step help text first, then the keys and features, in a window
    // of its own that scrolls and fits the screen, not a message box.
    void helpButtonShowsTheHelpWindow() {
        TestEnvironment env;
        TfQuorvel window;
        window.show();
        // Set inside the window's lambda and checked after it. Without it the test would pass when
        // no help window came up, since none of the checks inside would have run.
        bool seen = false;
        whileModalOpen<HelpWindow>(
            [&] { QTest::mouseClick(window.btnHelp, Qt::LeftButton); },
            [&seen](HelpWindow& help) {
                seen = true;
                QCOMPARE(help.windowTitle(), QString("Quorvel Help"));
                const QString text = help.textBox()->toPlainText();
                // The text box gives its lines back with a bare line feed, so the CR LF of the
                // source text is turned into the same before comparing.
                QCOMPARE(text, QuorvelConst::helpText().replace("\r\n", "\n"));
                QVERIFY(text.startsWith("In order to use this utility"));
                for (const char* key : {"Ctrl+Shift+S", "Ctrl+Shift+F", "Ctrl+G", "Ctrl+R", "F5"})
                    QVERIFY2(text.contains(QLatin1String(key)), key);
                QVERIFY(help.textBox()->isReadOnly());
                // A scroll range above 0 means the text is higher than the box, so the window was
                // kept small instead of growing with its text. The next check uses the frame too,
                // which has to fit on the screen with it.
                QVERIFY(help.textBox()->verticalScrollBar()->maximum() > 0);
                QVERIFY(help.screen()->availableGeometry().contains(help.frameGeometry()));
                // Every line whole: no line runs past the box.
                QCOMPARE(help.textBox()->horizontalScrollBar()->maximum(), 0);
            });
        QVERIFY(seen);
        QVERIFY(env.messages.isEmpty());
    }

    // The forty-one lines of the steps stand first as they are; the keys follow.
    void helpTextGivesTheReadmesKeys() {
        const QString text = QuorvelConst::helpText();
        // The keys are written out here and not read from the README, so one added there has to be
        // added to this list as well. Each is handed to QVERIFY2 as the message, which names the
        // missing one.
        for (const char* key : {"Ctrl+C", "Ctrl+Shift+C", "Ctrl+E", "Ctrl+A", "Ctrl+F", "F3",
                                "Ctrl+Shift+F", "Ctrl+Shift+S", "Ctrl+Alt+S", "Ctrl+G", "Ctrl+0", "Ctrl+R", "F5",
                                "Filter by This Value", "Export Shown Rows"})
            QVERIFY2(text.contains(QLatin1String(key)), key);
    }

    void aboutButtonOpensTheAboutWindow() {
        TestEnvironment env;
        TfQuorvel window;
        QString caption;
        // The result already covers that the box came up visible and modal, so the caption is all
        // that has to be carried out.
        QVERIFY(
            whileAboutBoxOpen([&window] { QTest::mouseClick(window.btnAbout, Qt::LeftButton); },
                              [&caption](TfAboutQuorvel& box) { caption = box.windowTitle(); }));
        QCOMPARE(caption, QString("About Quorvel"));
        QVERIFY(env.messages.isEmpty());
    }

    // 426 x 247 as designed, taller by as much as the labels' lines need more
    // room in the font shown than the designed one gave them.
    void aboutWindowHasAFixedSize() {
        QVERIFY(whileAboutBoxOpen(ShowAboutBox, [](TfAboutQuorvel& box) {
            // Sums what the labels gained over their designed heights. If one designed 33 high
            // needed 40 and the others fitted, the window would be 247 + 7 = 254 high. Equal
            // minimum and maximum sizes are what keep the user from resizing it.
            int grown = 0;
            for (const auto& [name, designed] : designedLabels())
                grown += labelNamed(box, name)->height() - designed.height();
            QCOMPARE(box.size(), QSize(426, 247 + grown));
            QCOMPARE(box.minimumSize(), box.size());
            QCOMPARE(box.maximumSize(), box.size());
            QVERIFY(!(box.windowFlags() & Qt::WindowMaximizeButtonHint));
        }));
    }

    void aboutLabels_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("underlined");
        const QList<std::pair<QString, QRect>> designed = designedLabels();
        // The positions follow designedLabels, from top to bottom. The link is the one label that
        // is underlined and not bold.
        QTest::newRow("spiel") << designed[0].first << designed[0].second << QColor(144, 48, 96)
                               << true << false;
        QTest::newRow("link") << designed[1].first << designed[1].second << QColor(0, 48, 96)
                              << false << true;
        QTest::newRow("spiel 2") << designed[2].first << designed[2].second << QColor(48, 152, 96)
                                 << true << false;
        QTest::newRow("spiel 3") << designed[3].first << designed[3].second << QColor(255, 104, 0)
                                 << true << false;
    }
    void aboutLabels() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QColor, colour);
        QFETCH(bool, bold);
        QFETCH(bool, underlined);
        {
            // Navy until shown.
            TfAboutQuorvel box;
            // This box is not shown, so ensurePolished has to settle the label's style before its
            // palette is read. The braces end the box's life before the next one opens.
            QLabel* label = labelNamed(box, name);
            QVERIFY(label);
            label->ensurePolished();
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 0, 128));
        }
        QVERIFY(whileAboutBoxOpen(ShowAboutBox, [&](TfAboutQuorvel& box) {
            QLabel* label = labelNamed(box, name);
            // Where it was designed and as wide; as high as its lines need where
            // that is more, and lower by as much as the labels above it grew.
            int above = 0;
            // Labels designed higher up push this one down by what they grew. For the label
            // designed at y 116 those are the ones at 16 and 72: had the first grown by 10 and the
            // second not at all, it would stand at 126.
            for (const auto& [other, designed] : designedLabels()) {
                if (designed.y() < geometry.y())
                    above += labelNamed(box, other)->height() - designed.height();
            }
            // Measured at the designed width, as the wrapping depends on it. A label designed 57
            // high whose lines need 64 is expected at 64, and one that needs 50 keeps its 57.
            const int high = std::max(geometry.height(), label->heightForWidth(geometry.width()));
            QCOMPARE(label->geometry(),
                     QRect(geometry.x(), geometry.y() + above, geometry.width(), high));
            QVERIFY(label->wordWrap());
            QVERIFY(!label->text().isEmpty());
            // The designed colour where it reads well on the box, otherwise one
            // of its hue that does.
            const QColor shown = ReadableColour::on(box.palette().color(QPalette::Window), colour);
            QCOMPARE(label->palette().color(QPalette::WindowText), shown);
            QCOMPARE(label->font().pixelSize(), 16);
            QCOMPARE(label->font().bold(), bold);
            QCOMPARE(label->font().underline(), underlined);
            // The colour really reaches the screen.
            QVERIFY(pixelsOf(box.grab().toImage(), label->geometry(), shown) > 0);
        }));
    }

    void aboutNamesTheVersion() {
        TfAboutQuorvel box;
        // The two literals are joined when compiling, so QUORVEL_TEST_VERSION has to be defined as
        // a quoted string.
        QVERIFY2(box.lblAboutSpiel->text().contains("Quorvel " QUORVEL_TEST_VERSION),
                 qPrintable(box.lblAboutSpiel->text()));
    }

    // The third note says where the type list in use is, whole where it fits.
    void aboutNamesTheTypeListFolder_data() {
        QTest::addColumn<bool>("listInWorkingDirectory");
        QTest::addColumn<QString>("configUnder"); // below the test's configuration folder
        QTest::newRow("configuration folder") << false << "";
        QTest::newRow("working directory") << true << "";
        // Sixty letters and one more folder make a path too long for the label, which then has to
        // be shortened.
        QTest::newRow("long configuration folder") << false << QString(60, 'x') + "/" + "y";
    }
    void aboutNamesTheTypeListFolder() {
        QFETCH(bool, listInWorkingDirectory);
        QFETCH(QString, configUnder);
        TestEnvironment env;
        // Has to be set before typeListPath is asked and the box is built, since the expected
        // folder and the shown one both depend on it. The same order holds for the list written to
        // the working directory below.
        if (!configUnder.isEmpty())
            qputenv("XDG_CONFIG_HOME", (env.descriptionDir() + "/" + configUnder).toLocal8Bit());
        if (listInWorkingDirectory)
            env.writeFile("FileTypes.txt", "Books\r\n");
        const QString folder =
            listInWorkingDirectory ? env.workDir() : QFileInfo(TypeStore::typeListPath()).path();
        TfAboutQuorvel box;
        const QString text = box.lblAboutSpiel3->text();
        QVERIFY2(text.startsWith("Quorvel never changes your data files. Your file types are "
                                 "listed in "),
                 qPrintable(text));
        // The tooltip names the list file by its full path in all three cases, so a folder
        // shortened in the label can still be read there.
        QCOMPARE(box.lblAboutSpiel3->toolTip(), folder + "/FileTypes.txt");
        // Takes everything after the first " listed in ", so a folder whose own name held those
        // words would still come out whole.
        const QString shownFolder = text.section(" listed in ", 1);
        const QFontMetrics metrics = box.lblAboutSpiel3->fontMetrics();
        QVERIFY(metrics.horizontalAdvance(shownFolder) <= box.lblAboutSpiel3->width());
        if (configUnder.isEmpty())
            QCOMPARE(shownFolder, folder);
        else
            QVERIFY2(shownFolder.startsWith(folder.left(8)) && shownFolder.endsWith("y/quorvel") &&
                         shownFolder.contains(QChar(0x2026)),
                     qPrintable(shownFolder));
    }

    void linkIsAReadmeThatExistsAndOpensWhatItShows() {
        TestEnvironment env;
        // Installed beside the program, or else (in the build tree) the one of the sources.
        const QString installed = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                                  "/../share/doc/quorvel/README.md");
        const QUrl expected = QUrl::fromLocalFile(
            QFileInfo::exists(installed) ? installed : QStringLiteral(QUORVEL_TEST_SOURCE_README));
        QCOMPARE(TfAboutQuorvel::documentationUrl(), expected);
        QVERIFY(QFileInfo::exists(expected.toLocalFile()));
        OpenedUrls opened;
        // Sends file addresses to opened, so that the click starts no program on the machine
        // running the test.
        QDesktopServices::setUrlHandler("file", &opened, "open");
        QString shown;
        QVERIFY(whileAboutBoxOpen(ShowAboutBox, [&shown](TfAboutQuorvel& box) {
            shown = box.lblBooksLink->text();
            // With no position given the click lands in the middle of the label, so the label has
            // to react there as well as on the beginning of its text.
            QTest::mouseClick(box.lblBooksLink, Qt::LeftButton);
        }));
        // The handler refers to a local object, so it is taken away before the comparisons below,
        // which may return early. Comparing with a list of one then shows that a single click
        // opened the address once.
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(shown, expected.toString());
        QCOMPARE(opened.urls, QList<QUrl>{expected});
        QVERIFY(env.messages.isEmpty());
    }
};

// Runs TestHelpAbout alone; OpenedUrls is a helper. Both are Q_OBJECT classes defined in this
// .cpp, so the generated code included below is needed for the two of them.
QTEST_MAIN(TestHelpAbout)
#include "tst_helpabout.moc"
