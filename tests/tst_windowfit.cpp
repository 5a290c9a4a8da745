/*
 * Checks that the main window and the windows it opens lay out their contents whole: nothing
 * clipped, nothing overlapping, the grid filling what is left. Each test builds a TestEnvironment
 * first and its windows after it, so the environment outlives them. Resizes and newly shown bars
 * are waited for with the QTRY macros, because the window system may apply them late. Geometry is
 * compared either with fixed numbers or with rectangles read earlier from the same window, while
 * cut text is gathered as a list of strings that must end up empty. Modal windows are examined
 * from a callback that runs while they are open, and the findings are checked once they have
 * closed.
 */
#include "MainWindowDriver.h"
#include "ModalWindow.h"
#include "NewFileTypeDescriberForm.h"
#include "QuorvelAboutBox.h"
#include "QuorvelConst.h"
#include "QuorvelMain.h"
#include "QuorvelRawForm.h"
#include "TestEnvironment.h"
#include "TextFits.h"
#include "ui/FilterBar.h"
#include "ui/FindBar.h"
#include "ui/HelpWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>

using namespace MainWindowDriver;

// Qt Test runs the private slots as tests and takes the rows for a test from the slot of the same
// name ending in _data. The helper stays in the plain private section so that it is not run as a
// test.
class TestWindowFit : public QObject {
    Q_OBJECT

private:
    // The order matters: lists are compared position by position, and index 6, the About button,
    // is used by number when the folding is tested.
    static QList<QRect> controls(const TfQuorvel& w) {
        return {w.Label1->geometry(),
                w.cmbxFileType->geometry(),
                w.btnOpenFile->geometry(),
                w.btnViewRawFile->geometry(),
                w.btnCreateNewFileType->geometry(),
                w.btnHelp->geometry(),
                w.btnAbout->geometry(),
                w.lblRecCount->geometry()};
    }

private slots:
    void theGridTakesTheRoomTheWindowGets_data() {
        QTest::addColumn<QSize>("size"); // empty: maximised
        QTest::newRow("designed") << QSize(792, 606);
        QTest::newRow("larger") << QSize(1300, 900);
        // A default QSize is -1 by -1, so isValid() is false and the test maximises the window
        // instead of resizing it.
        QTest::newRow("maximised") << QSize();
    }
    void theGridTakesTheRoomTheWindowGets() {
        QFETCH(QSize, size);
        TestEnvironment env;
        TfQuorvel w;
        QCOMPARE(w.size(), QSize(792, 606));
        // A minimum above 792 by 606 would make the designed size unreachable.
        QVERIFY(w.minimumSize().width() <= 792 && w.minimumSize().height() <= 606);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QList<QRect> before = controls(w);
        if (size.isValid())
            w.resize(size);
        else
            w.showMaximized();
        // No exact size is known for a maximised window, so it must only have grown past the
        // designed width; otherwise the checks below would prove nothing new.
        QTRY_VERIFY(!size.isValid() ? w.isMaximized() && w.width() > 792 : w.size() == size);
        QCOMPARE(controls(w), before);
        // The margins are 8 at the left, right and bottom, and the grid starts at 88, so 96 is 88
        // + 8. A window of 1300 by 900 gives a grid of 1284 by 804.
        QCOMPARE(w.strgrd->geometry(), QRect(8, 88, w.width() - 16, w.height() - 96));
        // The find bar takes the bottom; the grid gives way to it.
        QTest::keyClick(w.strgrd, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(w.findBar()->isVisible());
        // QRect::bottom() is the last row of pixels inside, one less than top plus height, hence
        // the + 1 for two areas that touch.
        QCOMPARE(w.strgrd->geometry().bottom() + 1, w.findBar()->geometry().top());
        // Also the last row inside: at a height of 606 it is 597, which leaves rows 598 to 605,
        // the margin of 8.
        QCOMPARE(w.findBar()->geometry().bottom(), w.height() - 9);
    }

    // On a small screen at a large scale the window gets less than its designed
    // width: the buttons at the right fold under the others, every control
    // whole and apart, the grid below them; widened again, they return.
    void theControlsFoldInANarrowWindow() {
        TestEnvironment env;
        TfQuorvel w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QList<QRect> designed = controls(w);
        w.resize(w.minimumWidth(), w.height());
        QTRY_COMPARE(w.width(), w.minimumWidth());
        // Shows that the designed layout cannot fit here, so the checks below do test a folded
        // one.
        QVERIFY(w.width() <= designed[6].right()); // narrower than the About button's edge
        const QList<QRect> folded = controls(w);
        for (qsizetype i = 0; i < folded.size(); ++i) {
            QVERIFY2(w.rect().contains(folded[i]), qPrintable(QString::number(i)));
            // Starting at i + 1 takes each pair once and never compares a control with itself.
            for (qsizetype j = i + 1; j < folded.size(); ++j)
                QVERIFY2(!folded[i].intersects(folded[j]),
                         qPrintable(QStringLiteral("%1 %2").arg(i).arg(j)));
            QVERIFY(folded[i].bottom() < w.strgrd->y());
        }
        w.resize(792, w.height());
        QTRY_COMPARE(controls(w), designed);
        QCOMPARE(w.strgrd->y(), 88);
    }

    void theMainWindowIsWhereItWasLeft() {
        TestEnvironment env;
        QRect closedAt;
        {
            TfQuorvel w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // Within the screen: one that is not is made to fit.
            w.setGeometry(QRect(4, 30, 790, 540));
            QTRY_COMPARE(w.size(), QSize(790, 540));
            // Read back instead of repeating the rectangle asked for, since the window system may
            // have placed the window elsewhere.
            closedAt = w.geometry();
            w.close();
        }
        QVERIFY(QFileInfo::exists(env.descriptionDir() + "/quorvel.conf"));
        // The first window is already destroyed by the end of its block, so this one can know the
        // geometry only from what was stored.
        TfQuorvel again;
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.geometry(), closedAt);
        QCOMPARE(again.strgrd->width(), 790 - 16);
    }

    void noTextIsCut_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("main") << "main";
        QTest::newRow("main with a file") << "file";
        QTest::newRow("about") << "about";
        QTest::newRow("raw view") << "raw";
        QTest::newRow("describer") << "describer";
        QTest::newRow("main with a notice") << "notice";
    }
    // Each row name picks a branch that fills the list of cut texts; "raw" is the one left to the
    // final else. The main window is set up in every case.
    void noTextIsCut() {
        QFETCH(QString, window);
        TestEnvironment env;
        env.writeTypeList("Books\r\n");
        env.writeDescription("Books", "[General]\r\nNumCols=2\r\n");
        const QString data = env.writeFile("books.csv", "a,b\r\n");
        TfQuorvel w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QStringList cut;
        if (window == "main") {
            cut = TextFits::clipped(w);
        } else if (window == "file") {
            QVERIFY(chooseType(w, 0));
            openFile(w, env, data);
            // The offscreen platform leaves the closed drop-down list the active window.
            QApplication::setActiveWindow(&w);
            QTest::keyClick(w.strgrd, Qt::Key_F, Qt::ControlModifier);
            QTRY_VERIFY(w.findBar()->isVisible());
            cut = TextFits::clipped(w);
        } else if (window == "notice") {
            QVERIFY(chooseType(w, 0));
            // Three fields against the two columns of Books bring up the notice.
            openFile(w, env, env.writeFile("wide.csv", "a,b,c\r\n"));
            QVERIFY(w.lblNotice->isVisible());
            cut = TextFits::clipped(w);
        } else if (window == "describer") {
            bool seen = false;
            whileModalOpen<TfNewFileTypeDescriber>([] { ShowFileTypeDescriber(); },
                                                   [&](TfNewFileTypeDescriber& d) {
                                                       d.LayOutElements(27);
                                                       // Measured after 27 elements are laid out, so their
                                                       // rows are covered too.
                                                       cut = TextFits::clipped(d);
                                                       seen = true;
                                                   });
            // Without this, a callback that never ran would leave the list empty and the test
            // would pass.
            QVERIFY(seen);
        } else if (window == "about") {
            whileModalOpen<TfAboutQuorvel>(
                [] { ShowAboutBox(); },
                [&cut](TfAboutQuorvel& box) { cut = TextFits::clipped(box); });
        } else {
            whileModalOpen<TfRawViewOfForm>(
                [&data] { ShowRawView(data); },
                [&cut](TfRawViewOfForm& form) { cut = TextFits::clipped(form); });
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
    }

    // At the window's designed width the find and filter bars give every choice
    // its room, side by side inside the window; a long message ends in an
    // ellipsis instead of running under the others.
    void theBarsFitTheDesignedWidth() {
        TestEnvironment env;
        env.writeTypeList("T\r\n");
        TfQuorvel w;
        QCOMPARE(w.width(), 792);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(chooseType(w, 0));
        openFile(w, env, env.writeFile("t.csv", "a,b\r\n"));
        QApplication::setActiveWindow(&w);
        QTest::keyClick(w.strgrd, Qt::Key_F, Qt::ControlModifier);
        QTest::keyClick(w.strgrd, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        const QString message = "\"A rather long text to look for\" was not found in any "
                                "of the rows shown, nor in any column of them";
        w.findBar()->setStatus(message);
        w.filterBar()->setStatus(message);
        // The casts give both bars one type, which the braced list needs.
        for (QWidget* bar :
             {static_cast<QWidget*>(w.findBar()), static_cast<QWidget*>(w.filterBar())}) {
            QTRY_VERIFY(bar->isVisible());
            QVERIFY(w.rect().contains(bar->geometry()));
            QStringList cut = TextFits::clipped(*bar);
            QList<QWidget*> shown;
            // Direct children only: the inner parts of a combo box, for example, lie within it and
            // would count as overlapping.
            for (QWidget* child : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (child->isVisibleTo(bar))
                    shown << child;
            }
            for (QWidget* child : shown) {
                // A child fails if it sticks out of the bar or is narrower than its own minimum
                // hint, even when no text is reported as clipped.
                if (!bar->rect().contains(child->geometry()) ||
                    child->width() < child->minimumSizeHint().width())
                    cut << child->objectName() + " " + child->metaObject()->className();
                // Each pair is met from both sides, so one overlap is listed twice.
                for (QWidget* other : shown) {
                    if (other != child && other->geometry().intersects(child->geometry()))
                        cut << QString("%1 over %2")
                                   .arg(child->metaObject()->className(),
                                        other->metaObject()->className());
                }
            }
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
        }
        // The ellipsis is for display only: status() still returns the whole message.
        QCOMPARE(w.findBar()->status(), message);
    }

    // The help text keeps its own line breaks: no line is wrapped or cut, where
    // the screen has the room.
    void theHelpKeepsItsLines() {
        TestEnvironment env;
        TfQuorvel w;
        w.show();
        QStringList cut;
        int room = 0, longest = 0;
        whileModalOpen<HelpWindow>(
            [&w] { QTest::mouseClick(w.btnHelp, Qt::LeftButton); },
            [&](HelpWindow& help) {
                cut = TextFits::clipped(help);
                QPlainTextEdit* box = help.textBox();
                QCOMPARE(box->lineWrapMode(), QPlainTextEdit::NoWrap);
                // The viewport leaves out the frame and any scroll bar, so this is the width the
                // text really has.
                room = box->viewport()->width();
                for (const QString& line : QuorvelConst::helpText().split("\r\n"))
                    longest = std::max(longest, box->fontMetrics().horizontalAdvance(line));
            });
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
        // Still 0 if the callback did not run or the help text were empty, in which case the width
        // check below would mean nothing.
        QVERIFY(longest > 0);
        QVERIFY2(room >= longest, qPrintable(QString("%1 < %2").arg(room).arg(longest)));
    }

    // A font much wider than the layout's: labels and buttons grow, what follows
    // them moves along, and the window grows to hold them.
    void widerFontsMoveTheControlsAlong() {
        TestEnvironment env;
        TfQuorvel w;
        // DejaVu Sans (which ./dev.sh installs) is wide but not tall: a font with more
        // room above and below its letters would need taller buttons, which the
        // window does not make.
        w.setStyleSheet(w.styleSheet() +
                        "\nQPushButton, QLabel#Label1 { font: 19px \"DejaVu Sans\"; }");
        // Run after the style sheet is set, so that the positions checked below are worked out
        // with the wider font.
        w.InitWindow();
        QCOMPARE(TextFits::clipped(w), QStringList());
        QVERIFY(w.btnViewRawFile->x() >= w.btnOpenFile->geometry().right());
        QVERIFY(w.btnAbout->x() >= w.btnHelp->geometry().right());
        QCOMPARE(w.btnHelp->x(), w.btnCreateNewFileType->x()); // the column stays one
        QVERIFY(w.width() >= w.btnAbout->geometry().right());
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class.
QTEST_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
