/*
 * Opens the program's windows on a simulated small screen and checks that each lies wholly inside
 * it. main() describes the screen in a file and sets the platform and scale through the
 * environment, which has to happen before the QApplication is made. The tests then show a window,
 * wait for it and get back a text that is empty when it fits and otherwise says where it stands,
 * ready to be the failure message.
 */
#include "ModalWindow.h"
#include "NewFileTypeDescriberForm.h"
#include "QuorvelAboutBox.h"
#include "QuorvelMain.h"
#include "TestEnvironment.h"
#include "ui/HelpWindow.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

// Windows on a screen of 1600 x 1000 pixels at twice the designed scale, the
// way QT_SCALE_FACTOR=2 shows them: 800 x 500 of the windows' own pixels.
class TestScaledScreen : public QObject {
    Q_OBJECT

private:
    // Measures the frame, title bar included, against the part of the screen free for windows. A
    // frame of 1200x900 at 700,400 on this screen would give "700,400 1200x900 outside 800x500"
    // after the class name.
    static QString outside(const QWidget& window) {
        const QRect area = window.screen()->availableGeometry();
        const QRect frame = window.frameGeometry();
        if (area.contains(frame))
            return {};
        return QStringLiteral("%1: %2,%3 %4x%5 outside %6x%7")
            .arg(window.metaObject()->className())
            .arg(frame.x())
            .arg(frame.y())
            .arg(frame.width())
            .arg(frame.height())
            .arg(area.width())
            .arg(area.height());
    }

    // Shows window and says where it is when that is not inside the screen.
    static QString shownOutside(QWidget& window) {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return QStringLiteral("not shown");
        return outside(window);
    }

private slots:
    // QTest runs this first and skips the other tests if it fails. Without the scale the screen
    // would be 1600 x 1000, and windows could fit it without proving anything.
    void initTestCase() { QCOMPARE(QApplication::primaryScreen()->size(), QSize(800, 500)); }

    void theMainWindowOpensWithinTheScreen_data() {
        QTest::addColumn<bool>("keptLarger");
        QTest::newRow("first run") << false;
        // A size kept from a run on a larger screen is made to fit as well.
        QTest::newRow("placement kept from a larger screen") << true;
    }
    void theMainWindowOpensWithinTheScreen() {
        QFETCH(bool, keptLarger);
        TestEnvironment env;
        if (keptLarger) {
            // Reaches to 700 + 1200 = 1900 across, far past the 800 there are. The block ends this
            // window before the next is made, and both share one TestEnvironment.
            TfQuorvel large;
            large.setMinimumSize(0, 0);
            large.setGeometry(700, 400, 1200, 900);
            large.close();
        }
        TfQuorvel w;
        const QString where = shownOutside(w);
        QVERIFY2(where.isEmpty(), qPrintable(where));
    }

    void theOtherWindowsOpenWithinTheScreen() {
        TestEnvironment env;
        TfNewFileTypeDescriber d;
        TfAboutQuorvel about;
        // Joined, the texts are empty if both windows fit; otherwise the message names whichever
        // doesn't.
        const QString where = shownOutside(d) + shownOutside(about);
        QVERIFY2(where.isEmpty(), qPrintable(where));
    }

    // Help's text is taller than the screen: it scrolls, its OK button on screen.
    void helpFitsTheScreen() {
        TestEnvironment env;
        TfQuorvel w;
        QVERIFY(shownOutside(w).isEmpty());
        // Replaced once the help window is there, so a click that opens nothing fails the test.
        QString where = QStringLiteral("no window");
        bool scrolls = false;
        whileModalOpen<HelpWindow>([&] { QTest::mouseClick(w.btnHelp, Qt::LeftButton); },
                                   [&](HelpWindow& help) {
                                       where = outside(help);
                                       // A maximum above 0 means that part of the text lies
                                       // outside the box.
                                       scrolls = help.textBox()->verticalScrollBar()->maximum() > 0;
                                       if (!help.rect().contains(help.okButton()->geometry()))
                                           where += QStringLiteral(" OK button outside");
                                   });
        QVERIFY2(where.isEmpty(), qPrintable(where));
        QVERIFY(scrolls);
    }
};

// Written out instead of QTEST_MAIN, which would make the application before the environment could
// be set. The folder is declared first and so removed last, after the application is gone.
int main(int argc, char** argv) {
    QTemporaryDir dir;
    QFile config(dir.filePath("screen.json"));
    if (!config.open(QIODevice::WriteOnly))
        return 1;
    config.write(R"({"screens": [{"name": "Wide", "x": 0, "y": 0, "width": 1600,
                     "height": 1000, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    // Closing writes out what is buffered, so the platform plugin finds the whole file when it
    // starts.
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestScaledScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scaledscreen.moc"
