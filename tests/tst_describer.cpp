#include "core/types/TypeStore.h"
#include "MainWindowDriver.h"
#include "ModalWindow.h"
#include "NewFileTypeDescriberForm.h"
#include "QuorvelMain.h"
#include "TestEnvironment.h"
#include "ui/GridModel.h"

#include <csignal>
#include <memory>
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QSpinBox>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QTimer>
#include <sys/resource.h>

using namespace MainWindowDriver;

namespace {

const QColor kLightBlue(144, 200, 255);

// Makes every write that would grow a file beyond the given size fail, as a full
// disk does; unlike file permissions this also holds when the tests run as root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : m_handler(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        const rlimit limit{bytes, m_previous.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    void (*m_handler)(int);
};

QColor baseColour(const QWidget* box) {
    return box->palette().color(QPalette::Base);
}

QColor windowColour(const QWidget* box) {
    return QApplication::palette(box).color(QPalette::Base);
}

// Shows the dialog and waits until it is active, the way ShowFileTypeDescriber
// leaves it; false when it does not become active. Call it as
// QVERIFY(showAndWaitActive(d)) so that the test stops there.
[[nodiscard]] bool showAndWaitActive(TfNewFileTypeDescriber& d) {
    d.show();
    return QTest::qWaitForWindowActive(&d);
}

// Types text key by key; characters without a key of their own arrive as
// text, as from a keyboard layout that has them.
void typeKeys(QWidget* box, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(box, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Clicks into a box (as a user does, moving the focus there) and types text.
void typeInto(QWidget* box, const QString& text) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    QTest::keyClicks(box, text);
}

// Types text over the whole of the delimiter box.
void setDelimiterText(TfNewFileTypeDescriber& d, const QString& text) {
    d.edtDelimiterChar->setFocus();
    d.edtDelimiterChar->lineEdit()->selectAll();
    QTest::keyClicks(d.edtDelimiterChar, text);
}

// Types a name and a delimiter, as every save needs.
void nameAndDelimiter(TfNewFileTypeDescriber& d, const QString& name,
                      const QString& delimiter = ",") {
    typeInto(d.edtFileTypeName, name);
    setDelimiterText(d, delimiter);
}

// Types text over the whole of the element count box.
void setCountText(TfNewFileTypeDescriber& d, const QString& text) {
    d.edtNumElements->setFocus();
    d.edtNumElements->selectAll();
    QTest::keyClicks(d.edtNumElements, text);
}

void setCount(TfNewFileTypeDescriber& d, int n) {
    setCountText(d, QString::number(n));
}

// Lays out n rows and types the captions into the first of them.
void layOut(TfNewFileTypeDescriber& d, int n, const QStringList& captions = {}) {
    setCount(d, n);
    QTest::mouseClick(d.btnCreateList, Qt::LeftButton);
    for (int i = 0; i < captions.size(); ++i)
        typeInto(d.edtElement[std::size_t(i)], captions[i]);
}

// Puts text on the clipboard and pastes it into a box with Ctrl+V.
void pasteInto(QWidget* box, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

int visibleRows(const TfNewFileTypeDescriber& d) {
    int shown = 0;
    for (int i = 0; i < TfNewFileTypeDescriber::kMostElements; ++i) {
        const bool label = d.lblEl[std::size_t(i)]->isVisible();
        if (label != d.edtElement[std::size_t(i)]->isVisible())
            return -1;
        shown += label ? 1 : 0;
    }
    return shown;
}

QPoint arrowCentre(QSpinBox* box, QStyle::SubControl arrow) {
    QStyleOptionSpinBox option;
    option.initFrom(box);
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    return box->style()->subControlRect(QStyle::CC_SpinBox, &option, arrow, box).center();
}

} // namespace

class TestDescriber : public QObject {
    Q_OBJECT

private slots:
    void startsEmptyAtItsDesignedPlaces() {
        TestEnvironment env;
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        QCOMPARE(d.windowTitle(), QString("Describe a New Delimited Record File Type"));
        QVERIFY(d.windowModality() == Qt::ApplicationModal);
        QVERIFY(!(d.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(d.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(d.windowFlags() & Qt::WindowCloseButtonHint);
        const QRect screen = d.screen()->availableGeometry();
        QVERIFY((d.frameGeometry().center() - screen.center()).manhattanLength() <= 2);
        // At least its designed size, and never smaller than what it holds.
        QVERIFY(d.width() >= 780 && d.height() >= 477);
        QCOMPARE(d.minimumSize(), d.size());
        QVERIFY(d.minimumSize() != d.maximumSize());

        // Boxes keep their designed tops and sizes; where a label's text needs
        // more room than designed, they stand further right.
        const auto designed = [](QWidget* w, QRect rect) {
            QCOMPARE(w->y(), rect.y());
            QCOMPARE(w->size(), rect.size());
            QVERIFY2(w->x() >= rect.x(), qPrintable(w->objectName()));
        };
        designed(d.edtFileTypeName, QRect(394, 16, 200, 21));
        designed(d.edtDelimiterChar, QRect(480, 48, 64, 21));
        designed(d.edtNumElements, QRect(450, 78, 48, 21));
        QCOMPARE(d.btnCreateList->y(), 78);
        QCOMPARE(d.btnSaveChanges->y(), 48);
        QCOMPARE(d.Bevel1->geometry(), QRect(2, 174, d.width() - 4, 4));
        QCOMPARE(d.Label2->text(),
                 QString("Enter the Delimiting Character -- usually ',' (comma) or ';' "
                         "(semi-colon)"));
        QCOMPARE(d.btnCreateList->text(), QString("&Create Layout"));
        QCOMPARE(d.btnSaveChanges->text(), QString("&Save Changes"));

        QCOMPARE(d.edtFileTypeName->text(), QString());
        QCOMPARE(d.edtDelimiterChar->currentText(), QString());
        QCOMPARE(d.edtNumElements->text(), QString("0"));
        QVERIFY(!d.chkQuoted->isChecked());
        QVERIFY(!d.chkHeaderLine->isChecked());
        QVERIFY(!d.chkComments->isChecked());
        QVERIFY(!d.edtCommentPrefix->isEnabled());
        QCOMPARE(visibleRows(d), 0);
        QCOMPARE(QApplication::focusWidget(), d.edtFileTypeName);

        // Resizing moves nothing.
        const QRect save = d.btnSaveChanges->geometry();
        const QRect last = d.edtElement[26]->geometry();
        d.resize(d.width() + 120, d.height() + 90);
        QCOMPARE(d.btnSaveChanges->geometry(), save);
        QCOMPARE(d.edtElement[26]->geometry(), last);
    }

    void elementRowsStandInThreeColumns_data() {
        QTest::addColumn<int>("element");
        QTest::addColumn<QRect>("label");
        QTest::addColumn<QRect>("edit");
        // As designed under a divider at 109; the rows move down with it.
        QTest::newRow("1") << 1 << QRect(8, 122, 110, 14) << QRect(128, 120, 121, 21);
        QTest::newRow("4") << 4 << QRect(8, 219, 110, 14) << QRect(128, 216, 121, 21);
        QTest::newRow("9") << 9 << QRect(8, 379, 110, 14) << QRect(128, 376, 121, 21);
        QTest::newRow("10") << 10 << QRect(267, 122, 117, 14) << QRect(388, 120, 121, 21);
        QTest::newRow("15") << 15 << QRect(267, 282, 117, 14) << QRect(388, 280, 121, 21);
        QTest::newRow("19") << 19 << QRect(525, 122, 117, 14) << QRect(648, 120, 121, 21);
        QTest::newRow("27") << 27 << QRect(525, 379, 117, 14) << QRect(648, 376, 121, 21);
    }
    void elementRowsStandInThreeColumns() {
        QFETCH(int, element);
        QFETCH(QRect, label);
        QFETCH(QRect, edit);
        TestEnvironment env;
        TfNewFileTypeDescriber d;
        const QLabel* lbl = d.findChild<QLabel*>(QString("lblEl%1").arg(element));
        const QLineEdit* edt = d.findChild<QLineEdit*>(QString("edtElement%1").arg(element));
        QVERIFY(lbl && edt);
        QCOMPARE(lbl, d.lblEl[std::size_t(element - 1)]);
        QCOMPARE(edt, d.edtElement[std::size_t(element - 1)]);
        QCOMPARE(lbl->text(), QString("%1. Name of Element").arg(element));
        const int down = d.Bevel1->y() - 109;
        QCOMPARE(lbl->y(), label.y() + down);
        QCOMPARE(edt->geometry().topLeft().y(), edit.y() + down);
        QCOMPARE(edt->size(), edit.size());
        QVERIFY(lbl->x() >= label.x() && lbl->width() >= label.width());
        QVERIFY(edt->x() >= edit.x());
        QVERIFY(lbl->geometry().right() < edt->x());
        // A column's rows line up under its first row.
        const int first = (element - 1) / 9 * 9;
        QCOMPARE(lbl->x(), d.lblEl[std::size_t(first)]->x());
        QCOMPARE(edt->x(), d.edtElement[std::size_t(first)]->x());
    }

    // Tahoma is asked for and seldom installed: with the font that stands in for
    // it, every text still has the room it needs, nothing overlaps and the window
    // holds everything.
    void noTextIsClipped() {
        TestEnvironment env;
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        d.LayOutElements(27);
        QList<QWidget*> shown;
        for (QWidget* w : d.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!w->isVisible() || w == d.Bevel1)
                continue;
            shown << w;
            QVERIFY2(d.rect().contains(w->geometry()), qPrintable(w->objectName()));
            if (auto* label = qobject_cast<QLabel*>(w)) {
                const QString text = label->text().remove('&');
                const int needed = label->fontMetrics().horizontalAdvance(text);
                QVERIFY2(needed <= label->contentsRect().width(),
                         qPrintable(QString("%1 needs %2, has %3")
                                        .arg(label->objectName())
                                        .arg(needed)
                                        .arg(label->contentsRect().width())));
                QVERIFY2(label->sizeHint().height() <= label->height(),
                         qPrintable(label->objectName()));
            } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                QVERIFY2(button->sizeHint().width() <= button->width(),
                         qPrintable(QString("%1 needs %2, has %3")
                                        .arg(button->objectName())
                                        .arg(button->sizeHint().width())
                                        .arg(button->width())));
            }
        }
        QVERIFY(shown.size() > 70);
        for (int i = 0; i < shown.size(); ++i) {
            for (int j = i + 1; j < shown.size(); ++j)
                QVERIFY2(!shown[i]->geometry().intersects(shown[j]->geometry()),
                         qPrintable(shown[i]->objectName() + " / " + shown[j]->objectName()));
        }
    }

    void tabRunsThroughTheBoxesInOrder() {
        TestEnvironment env;
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        d.LayOutElements(27);
        d.edtFileTypeName->setFocus();
        QList<QWidget*> expected{d.edtFileTypeName, d.edtDelimiterChar, d.edtNumElements,
                                 d.btnCreateList};
        for (QLineEdit* edit : d.edtElement)
            expected << edit;
        // The newer controls come after the designed ones; the comment box is
        // disabled until chosen, Edit and Delete until a type is listed.
        expected << d.btnSaveChanges << d.chkQuoted << d.chkHeaderLine << d.chkComments
                 << d.btnDescribeFromSample << d.cmbxListedTypes << d.edtFileTypeName;
        for (int i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected[i]);
        }
    }

    void nameBoxTakesOnlyNameCharacters_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blank and bang") << "Sales 2008!"
                                        << "Sales2008";
        QTest::newRow("all kinds") << "a_Z-9.x/y\\z:"
                                   << "a_Z9xyz";
        QTest::newRow("accented") << QString::fromUtf8("Caf\xc3\xa9s") << "Cafs";
    }
    void nameBoxTakesOnlyNameCharacters() {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        TestEnvironment env;
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        typeKeys(d.edtFileTypeName, typed);
        QCOMPARE(d.edtFileTypeName->text(), expected);
        QTest::keyClick(d.edtFileTypeName, Qt::Key_Backspace);
        QCOMPARE(d.edtFileTypeName->text(), expected.chopped(1));
    }

    void controlKeysTypeNothingInTheNameBox() {
        TestEnvironment env;
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        QGuiApplication::clipboard()->setText("before");
        QTest::keyClicks(d.edtFileTypeName, "abc");
        QTest::keyClick(d.edtFileTypeName, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClick(d.edtFileTypeName, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(d.edtFileTypeName, Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(d.edtFileTypeName, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(d.edtFileTypeName, Qt::Key_Return);
        QTest::keyClick(d.edtFileTypeName, Qt::Key_Escape);
        QCOMPARE(d.edtFileTypeName->text(), QString("abc"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
        QVERIFY(d.isVisible());
        // Keys that type no character still edit.
        QTest::keyClick(d.edtFileTypeName, Qt::Key_Home);
        QTest::keyClick(d.edtFileTypeName, Qt::Key_Delete);
        QTest::keyClick(d.edtFileTypeName, Qt::Key_End);
        QTest::keyClick(d.edtFileTypeName, Qt::Key_Left);
        QTest::keyClicks(d.edtFileTypeName, "_");
        QCOMPARE(d.edtFileTypeName->text(), QString("b_c"));
    }

    void pastedNameIsFiltered_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Ctrl+V") << "ctrl+v";
        QTest::newRow("Shift+Insert") << "shift+insert";
        QTest::newRow("context menu") << "menu";
    }
    void pastedNameIsFiltered() {
        QFETCH(QString, how);
        TestEnvironment env;
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        QTest::keyClicks(d.edtFileTypeName, "Xy");
        QTest::keyClick(d.edtFileTypeName, Qt::Key_Left);
        QGuiApplication::clipboard()->setText("  Sales 2008/../x.ini\t");
        if (how == "ctrl+v") {
            QTest::keyClick(d.edtFileTypeName, Qt::Key_V, Qt::ControlModifier);
        } else if (how == "shift+insert") {
            QTest::keyClick(d.edtFileTypeName, Qt::Key_Insert, Qt::ShiftModifier);
        } else {
            std::unique_ptr<QMenu> menu(d.edtFileTypeName->createStandardContextMenu());
            QAction* paste = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->text().remove('&').startsWith("Paste"))
                    paste = action;
            }
            QVERIFY(paste);
            paste->trigger();
        }
        QCOMPARE(d.edtFileTypeName->text(), QString("XSales2008xiniy"));
        QCOMPARE(d.edtFileTypeName->cursorPosition(), 14);
    }

    void focusColourFollowsTheFocus() {
        TestEnvironment env;
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        d.LayOutElements(27);
        d.edtFileTypeName->setFocus();
        QList<QWidget*> boxes{d.edtFileTypeName, d.edtDelimiterChar, d.edtNumElements};
        for (QLineEdit* edit : d.edtElement)
            boxes << edit;
        QCOMPARE(boxes.size(), 30);
        for (int i = 0; i < boxes.size(); ++i) {
            boxes[i]->setFocus(Qt::TabFocusReason);
            QCOMPARE(baseColour(boxes[i]), kLightBlue);
            if (i > 0)
                QCOMPARE(baseColour(boxes[i - 1]), windowColour(boxes[i - 1]));
        }
        setCount(d, 27);
        QTest::mouseClick(d.btnCreateList, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), d.edtElement[0]);
        QCOMPARE(baseColour(d.edtElement[0]), kLightBlue);
        QCOMPARE(baseColour(d.edtNumElements), windowColour(d.edtNumElements));

        // What is painted, not only what is set.
        typeInto(d.edtDelimiterChar, "");
        const auto pixel = [](QWidget* box) {
            return box->grab().toImage().pixelColor(box->width() - 5, box->height() / 2);
        };
        QCOMPARE(pixel(d.edtDelimiterChar->lineEdit()), kLightBlue);
        QCOMPARE(pixel(d.edtFileTypeName), windowColour(d.edtFileTypeName));
    }

    void delimiterHoldsOneCharacter() {
        TestEnvironment env;
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        typeInto(d.edtDelimiterChar, ";,|");
        QCOMPARE(d.edtDelimiterChar->currentText(), QString(";"));
    }

    void countStepsWithinRange_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("ups");
        QTest::addColumn<int>("downs");
        QTest::addColumn<bool>("mouse");
        QTest::addColumn<int>("expected");
        QTest::newRow("up three") << "" << 3 << 0 << false << 3;
        QTest::newRow("no wrap below 0") << "" << 0 << 2 << false << 0;
        QTest::newRow("no wrap above 27") << "25" << 4 << 0 << false << 27;
        QTest::newRow("up and down") << "10" << 1 << 4 << false << 7;
        QTest::newRow("arrows clicked") << "" << 5 << 1 << true << 4;
        QTest::newRow("arrows clicked at 27") << "27" << 2 << 0 << true << 27;
        QTest::newRow("typed 27") << "27" << 0 << 0 << false << 27;
        QTest::newRow("not a number") << "abc" << 0 << 0 << false << 0;
        QTest::newRow("beyond 27") << "30" << 0 << 0 << false << 3;
    }
    void countStepsWithinRange() {
        QFETCH(QString, typed);
        QFETCH(int, ups);
        QFETCH(int, downs);
        QFETCH(bool, mouse);
        QFETCH(int, expected);
        TestEnvironment env;
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        setCountText(d, typed);
        const auto step = [&](Qt::Key key, QStyle::SubControl arrow) {
            if (mouse)
                QTest::mouseClick(d.edtNumElements, Qt::LeftButton, {},
                                  arrowCentre(d.edtNumElements, arrow));
            else
                QTest::keyClick(d.edtNumElements, key);
        };
        for (int i = 0; i < ups; ++i)
            step(Qt::Key_Up, QStyle::SC_SpinBoxUp);
        for (int i = 0; i < downs; ++i)
            step(Qt::Key_Down, QStyle::SC_SpinBoxDown);
        QCOMPARE(d.udNumElsPosition(), expected);
        QTest::mouseClick(d.btnCreateList, Qt::LeftButton);
        QCOMPARE(visibleRows(d), expected);
        QCOMPARE(d.edtNumElements->text(), QString::number(expected));
        QVERIFY(env.messages.isEmpty());
    }

    void createLayoutRefusesAListedName_data() {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("taken");
        QTest::newRow("listed") << QByteArray("Books\r\nSales\r\n") << "Sales" << true;
        // Descriptions are found without regard to case: 'sales' would replace it.
        QTest::newRow("other case") << QByteArray("Sales\r\n") << "sales" << true;
        QTest::newRow("listed with a blank") << QByteArray("Sales \r\n") << "Sales" << true;
        QTest::newRow("longer") << QByteArray("Sales\r\n") << "Sales2" << false;
        QTest::newRow("no list") << QByteArray() << "Sales" << false;
    }
    void createLayoutRefusesAListedName() {
        QFETCH(QByteArray, list);
        QFETCH(QString, name);
        QFETCH(bool, taken);
        TestEnvironment env;
        if (!list.isEmpty())
            env.writeTypeList(list);
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        QTest::keyClicks(d.edtFileTypeName, name);
        layOut(d, 3);
        if (taken) {
            QCOMPARE(env.messages.size(), 1);
            QCOMPARE(env.messages[0].kind, MessageKind::Warning);
            QCOMPARE(env.messages[0].caption, QString("Warning"));
            QCOMPARE(env.messages[0].text,
                     QString("The name you entered has already been used.\r\nPlease enter "
                             "another."));
            QCOMPARE(env.messages[0].buttons, MessageButtons::Ok);
            QCOMPARE(visibleRows(d), 0);
            QCOMPARE(QApplication::focusWidget(), d.edtFileTypeName);
        } else {
            QVERIFY(env.messages.isEmpty());
            QCOMPARE(visibleRows(d), 3);
            QCOMPARE(QApplication::focusWidget(), d.edtElement[0]);
        }
    }

    void smallerLayoutKeepsHiddenTexts() {
        TestEnvironment env;
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        QStringList captions;
        for (int k = 1; k <= 12; ++k)
            captions << QString("c%1").arg(k);
        layOut(d, 12, captions);
        QCOMPARE(visibleRows(d), 12);
        layOut(d, 5);
        QCOMPARE(visibleRows(d), 5);
        QCOMPARE(QApplication::focusWidget(), d.edtElement[0]);
        for (int k = 6; k <= 12; ++k)
            QCOMPARE(d.edtElement[std::size_t(k - 1)]->text(), captions[k - 1]);
        layOut(d, 12);
        QCOMPARE(d.edtElement[11]->text(), QString("c12"));
    }

    void countZeroHidesEveryRowAndKeepsTheFocus() {
        TestEnvironment env;
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        layOut(d, 4);
        setCount(d, 0);
        d.btnCreateList->click(); // as its accelerator does, leaving the focus in place
        QCOMPARE(visibleRows(d), 0);
        QCOMPARE(QApplication::focusWidget(), d.edtNumElements);
        QVERIFY(env.messages.isEmpty());
    }

    void saveRefusesSkippedElements_data() {
        QTest::addColumn<QList<int>>("filled");
        QTest::addColumn<QList<int>>("blanks");
        QTest::addColumn<bool>("accepted");
        QList<int> upTo20;
        for (int k = 1; k <= 20; ++k)
            upTo20 << k;
        QTest::newRow("1-3 and 5") << QList<int>{1, 2, 3, 5} << QList<int>{} << false;
        QTest::newRow("1-20 and 22") << (upTo20 + QList<int>{22}) << QList<int>{} << false;
        QTest::newRow("1-19 and 21")
            << (upTo20.mid(0, 19) + QList<int>{21}) << QList<int>{} << false;
        QTest::newRow("blanks are not filled") << QList<int>{1, 3} << QList<int>{2} << false;
        QTest::newRow("only 27") << QList<int>{27} << QList<int>{} << false;
        QTest::newRow("all blank") << QList<int>{} << QList<int>{} << true;
        QTest::newRow("1-20") << upTo20 << QList<int>{21} << true;
    }
    void saveRefusesSkippedElements() {
        QFETCH(QList<int>, filled);
        QFETCH(QList<int>, blanks);
        QFETCH(bool, accepted);
        TestEnvironment env;
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        nameAndDelimiter(d, "T");
        layOut(d, 27);
        for (int k : filled)
            typeInto(d.edtElement[std::size_t(k - 1)], QString("e%1").arg(k));
        for (int k : blanks)
            typeInto(d.edtElement[std::size_t(k - 1)], "   ");
        // Hidden boxes count like visible ones.
        layOut(d, 1);
        QCOMPARE(d.NoElementSkipped(), accepted);
        QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
        QCOMPARE(env.messages.size(), 1);
        if (accepted) {
            QCOMPARE(env.messages[0].text, QString("T file successfully created"));
            QStringList expected;
            for (int k = 1; k <= 27; ++k)
                expected << (filled.contains(k) ? QString("e%1").arg(k) : QString("?"));
            QCOMPARE(TypeStore::readCaptions("T", 27), expected);
        } else {
            QCOMPARE(env.messages[0].kind, MessageKind::Error);
            QCOMPARE(env.messages[0].text,
                     QString("At least one element was skipped. Fix that first."));
            QVERIFY(!QFile::exists(env.descriptionFile("T")));
            QVERIFY(!QFile::exists(env.typeListFile()));
        }
    }

    void saveWritesTheDescriptionThenListsTheName() {
        TestEnvironment env;
        env.writeTypeList("Sales\r\n");
        env.writeDescription("Books", "[General]\r\nNumCols=9\r\nExtra=kept\r\n[ColNames]\r\n"
                                      "ElCaption5=old\r\n");
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        QTest::keyClicks(d.edtFileTypeName, "Books");
        typeInto(d.edtDelimiterChar, ";");
        layOut(d, 3, {"  Author ", "Title", "ISBN"});
        QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);

        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].kind, MessageKind::Information);
        QCOMPARE(env.messages[0].caption, QString("Information"));
        QCOMPARE(env.messages[0].text, QString("Books file successfully created"));
        QCOMPARE(env.messages[0].buttons, MessageButtons::Ok);
        const TypeStore::TypeDescription description = TypeStore::readTypeDescription("Books");
        QCOMPARE(description.numberOfColumns, 3);
        QCOMPARE(description.delimiter, QString(";"));
        QCOMPARE(TypeStore::readCaptions("Books", 5),
                 QStringList({"Author", "Title", "ISBN", "?", "?"}));
        const QByteArray ini = env.readFile(env.descriptionFile("Books"));
        QVERIFY(ini.contains("Extra=kept"));
        QVERIFY(!ini.contains("old"));
        QCOMPARE(env.readFile(env.typeListFile()), QByteArray("Sales\r\nBooks\r\n"));
        QVERIFY(d.isVisible());

        // Saving again, after a change, saves in place: the name is listed once.
        typeInto(d.edtElement[2], "");
        QTest::keyClick(d.edtElement[2], Qt::Key_End);
        QTest::keyClicks(d.edtElement[2], "13");
        QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
        QCOMPARE(env.readFile(env.typeListFile()), QByteArray("Sales\r\nBooks\r\n"));
        QCOMPARE(env.messages.size(), 2);
        QCOMPARE(env.messages[1].kind, MessageKind::Information);
        QCOMPARE(env.messages[1].text, QString("Books file successfully saved"));
        QCOMPARE(TypeStore::readCaption("Books", 3), QString("ISBN13"));
    }

    void captionsBeyondTheCountAreWritten() {
        TestEnvironment env;
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        nameAndDelimiter(d, "Wide", "|");
        layOut(d, 5, {"a", "b", "c", "d", "e"});
        layOut(d, 2);
        QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
        QCOMPARE(TypeStore::readTypeDescription("Wide").numberOfColumns, 2);
        QCOMPARE(TypeStore::readTypeDescription("Wide").delimiter, QString("|"));
        QCOMPARE(TypeStore::readCaptions("Wide", 6), QStringList({"a", "b", "c", "d", "e", "?"}));
    }

    // Saving with no name wrote ".ini" and listed an empty name; saving with no
    // delimiter wrote a type that splits nothing and reported success.
    void saveRefusesWhatWouldNotWork_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const QString noName = "Enter a name for the file type first.";
        const QString noDelimiter = "Choose the delimiting character first: type it, or pick "
                                    "Tab or Space from the list.";
        QTest::newRow("no name") << ""
                                 << "," << noName << "edtFileTypeName";
        QTest::newRow("no delimiter") << "Books"
                                      << "" << noDelimiter << "edtDelimiterChar";
        QTest::newRow("a word only begun") << "Books"
                                           << "Spa" << noDelimiter << "edtDelimiterChar";
    }
    void saveRefusesWhatWouldNotWork() {
        QFETCH(QString, name);
        QFETCH(QString, delimiter);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestEnvironment env;
        env.writeTypeList("Sales\r\n");
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        nameAndDelimiter(d, name, delimiter);
        layOut(d, 1, {"x"});
        QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].kind, MessageKind::Error);
        QCOMPARE(env.messages[0].text, message);
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(env.readFile(env.typeListFile()), QByteArray("Sales\r\n"));
        QVERIFY(QDir(env.descriptionDir()).entryList({"*.ini"}).isEmpty());
        // Nothing was saved: closing asks.
        env.answers << MessageAnswer::No;
        QVERIFY(!d.close());
    }

    // A tab cannot be typed into a box (Tab moves the focus) and a blank cannot be
    // seen: both are picked from the list or typed as words, and show as words.
    void whitespaceDelimitersFromTheKeyboard_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        QTest::newRow("Tab picked with Down") << "down"
                                              << "1"
                                              << "Tab"
                                              << "\t";
        QTest::newRow("Space picked with Down") << "down"
                                                << "2"
                                                << "Space"
                                                << " ";
        QTest::newRow("';' picked with Down") << "down"
                                              << "4"
                                              << ";"
                                              << ";";
        QTest::newRow("Tab typed as a word") << "type"
                                             << "tab"
                                             << "tab"
                                             << "\t";
        QTest::newRow("Space typed as a word") << "type"
                                               << "Space"
                                               << "Space"
                                               << " ";
        QTest::newRow("the space bar") << "type"
                                       << " "
                                       << "Space"
                                       << " ";
        QTest::newRow("a tab pasted") << "paste"
                                      << "\t"
                                      << "Tab"
                                      << "\t";
        QTest::newRow("the letter T") << "type"
                                      << "T"
                                      << "T"
                                      << "T";
        QTest::newRow("a pipe") << "type"
                                << "|"
                                << "|"
                                << "|";
        QTest::newRow("a second character is refused") << "type"
                                                       << ";,"
                                                       << ";"
                                                       << ";";
    }
    void whitespaceDelimitersFromTheKeyboard() {
        QFETCH(QString, how);
        QFETCH(QString, input);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        TestEnvironment env;
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        typeInto(d.edtFileTypeName, "W");
        QTest::keyClick(d.edtFileTypeName, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), d.edtDelimiterChar);
        if (how == "down") {
            for (int i = 0; i < input.toInt(); ++i)
                QTest::keyClick(d.edtDelimiterChar, Qt::Key_Down);
        } else if (how == "paste") {
            QGuiApplication::clipboard()->setText(input);
            QTest::keyClick(d.edtDelimiterChar, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(d.edtDelimiterChar, input);
        }
        QCOMPARE(d.edtDelimiterChar->currentText(), shown);
        layOut(d, 2, {"a", "b"});
        QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].text, QString("W file successfully created"));
        QCOMPARE(TypeStore::readTypeDescription("W").delimiter, stored);

        // Opened again for editing, it shows as it was chosen.
        TfNewFileTypeDescriber again;
        QVERIFY(showAndWaitActive(again));
        QTest::mouseClick(again.btnEditType, Qt::LeftButton);
        QCOMPARE(again.edtDelimiterChar->currentText(), stored == "\t"  ? QString("Tab")
                                                        : stored == " " ? QString("Space")
                                                                        : stored);
    }

    void choicesAreSaved_data() {
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<bool>("header");
        QTest::addColumn<bool>("comments");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("stored");
        QTest::newRow("none") << false << false << false << ""
                              << "";
        QTest::newRow("quoted") << true << false << false << ""
                                << "";
        QTest::newRow("header line") << false << true << false << ""
                                     << "";
        QTest::newRow("comments, # by default") << false << false << true << ""
                                                << "#";
        QTest::newRow("comments after //") << false << false << true << "//"
                                           << "//";
        QTest::newRow("prefix typed, then comments left off") << true << true << false << ";"
                                                              << "";
    }
    void choicesAreSaved() {
        QFETCH(bool, quoted);
        QFETCH(bool, header);
        QFETCH(bool, comments);
        QFETCH(QString, prefix);
        QFETCH(QString, stored);
        TestEnvironment env;
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        nameAndDelimiter(d, "Opts");
        if (quoted)
            QTest::mouseClick(d.chkQuoted, Qt::LeftButton);
        if (header)
            QTest::mouseClick(d.chkHeaderLine, Qt::LeftButton);
        QTest::mouseClick(d.chkComments, Qt::LeftButton);
        QCOMPARE(d.edtCommentPrefix->text(), QString("#"));
        QVERIFY(d.edtCommentPrefix->isEnabled());
        if (!prefix.isEmpty()) {
            d.edtCommentPrefix->selectAll();
            QTest::keyClicks(d.edtCommentPrefix, prefix);
        }
        if (!comments) {
            QTest::mouseClick(d.chkComments, Qt::LeftButton);
            QVERIFY(!d.edtCommentPrefix->isEnabled());
        }
        layOut(d, 1, {"x"});
        QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
        QCOMPARE(env.messages.size(), 1);
        TypeStore::TypeDescription expected = TypeStore::TypeDescription::of(1, ",");
        expected.quoted = quoted;
        expected.headerLine = header;
        expected.commentPrefix = stored;
        QVERIFY(TypeStore::readTypeDescription("Opts") == expected);
    }

    void describesFromASampleFile_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<bool>("header");
        QTest::addColumn<QString>("comments");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("message");
        QTest::newRow("quoted, with a header")
            << "vendors.csv" << QByteArray("Id,Vendor\r\nAB12,\"Acme, Inc\"\r\nCD34,Initech\r\n")
            << "vendors"
            << "," << true << true << "" << 2 << QStringList{"Id", "Vendor"} << "";
        QTest::newRow("tabs and comments")
            << "zones.tab"
            << QByteArray("# zones\nAD\t+4230+00131\tEurope/Andorra\n"
                          "AF\t+3431+06912\tAsia/Kabul\n")
            << "zones"
            << "Tab" << false << false << "#" << 3 << QStringList{} << "";
        QTest::newRow("no dot in the name")
            << "passwd" << QByteArray("root:x:0:0:root:/root:/bin/bash\nbin:x:2:2:bin:/bin:/sh\n")
            << "passwd"
            << ":" << false << false << "" << 7 << QStringList{} << "";
        QByteArray wide;
        for (int line = 0; line < 3; ++line) {
            for (int f = 0; f < 30; ++f)
                wide += (f ? ";" : "") + QByteArray::number(line * 100 + f);
            wide += "\n";
        }
        QTest::newRow("more fields than a type names")
            << "wide-1.txt" << wide << "wide1"
            << ";" << false << false << "" << 27 << QStringList{}
            << "The file has 30 fields per record; a type names 27 at most, so fields 28 to 30 "
               "are not shown.";
        QTest::newRow("nothing in it") << "empty.txt" << QByteArray("\n\n") << ""
                                       << "" << false << false << "" << 0 << QStringList{}
                                       << "The file holds no records to describe.";
    }
    void describesFromASampleFile() {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(QString, delimiter);
        QFETCH(bool, quoted);
        QFETCH(bool, header);
        QFETCH(QString, comments);
        QFETCH(int, count);
        QFETCH(QStringList, captions);
        QFETCH(QString, message);
        TestEnvironment env;
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        env.openAnswers << env.writeFile(file, bytes);
        QTest::mouseClick(d.btnDescribeFromSample, Qt::LeftButton);
        QVERIFY(env.openAnswers.isEmpty());
        QCOMPARE(env.messages.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QCOMPARE(env.messages[0].text, message);
        QCOMPARE(d.edtFileTypeName->text(), name);
        QCOMPARE(d.edtDelimiterChar->currentText(), delimiter);
        QCOMPARE(d.chkQuoted->isChecked(), quoted);
        QCOMPARE(d.chkHeaderLine->isChecked(), header);
        QCOMPARE(d.chkComments->isChecked(), !comments.isEmpty());
        if (!comments.isEmpty())
            QCOMPARE(d.edtCommentPrefix->text(), comments);
        QCOMPARE(d.udNumElsPosition(), count);
        QCOMPARE(visibleRows(d), count);
        for (int k = 0; k < TfNewFileTypeDescriber::kMostElements; ++k)
            QCOMPARE(d.edtElement[std::size_t(k)]->text(), captions.value(k));
        if (count == 0)
            return;
        // What was filled in can be saved as it stands.
        QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
        QCOMPARE(env.messages.last().text, QString("%1 file successfully created").arg(name));
        QCOMPARE(TypeStore::readTypeDescription(name).numberOfColumns, count);
    }

    void sampleFileKeepsWhatItCannotTell() {
        TestEnvironment env;
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        typeInto(d.edtFileTypeName, "Mine");
        layOut(d, 2, {"First", "Second"});
        // Cancelled: nothing changes.
        env.openAnswers << "";
        QTest::mouseClick(d.btnDescribeFromSample, Qt::LeftButton);
        QCOMPARE(d.udNumElsPosition(), 2);
        // A file that cannot be read is reported; nothing changes.
        env.openAnswers << env.filePath("missing.csv");
        QTest::mouseClick(d.btnDescribeFromSample, Qt::LeftButton);
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].kind, MessageKind::Error);
        QVERIFY2(env.messages[0].text.contains("missing.csv"), qPrintable(env.messages[0].text));
        QCOMPARE(d.udNumElsPosition(), 2);
        // Without a header the captions typed stay; a typed name stays.
        env.openAnswers << env.writeFile("data.csv", "1;2;3\n4;5;6\n");
        QTest::mouseClick(d.btnDescribeFromSample, Qt::LeftButton);
        QCOMPARE(d.edtFileTypeName->text(), QString("Mine"));
        QCOMPARE(d.udNumElsPosition(), 3);
        QCOMPARE(d.edtElement[0]->text(), QString("First"));
        QCOMPARE(d.edtElement[1]->text(), QString("Second"));
        QCOMPARE(d.edtElement[2]->text(), QString());
        QCOMPARE(d.edtDelimiterChar->currentText(), QString(";"));
    }

    void editsAListedTypeInPlace() {
        TestEnvironment env;
        env.writeTypeList("Sales\r\nBooks\r\n");
        env.writeDescription("Books", "[General]\r\nNumCols=3\r\nDelimiter=\"\t\"\r\nQuoted=1\r\n"
                                      "CommentPrefix=#\r\n[ColNames]\r\nElCaption1=Title\r\n"
                                      "ElCaption3=Year\r\n");
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        QCOMPARE(d.cmbxListedTypes->count(), 2);
        d.cmbxListedTypes->setFocus();
        QTest::keyClick(d.cmbxListedTypes, Qt::Key_Down);
        QCOMPARE(d.cmbxListedTypes->currentText(), QString("Books"));
        QTest::mouseClick(d.btnEditType, Qt::LeftButton);
        QCOMPARE(d.edtFileTypeName->text(), QString("Books"));
        QCOMPARE(d.edtDelimiterChar->currentText(), QString("Tab"));
        QVERIFY(d.chkQuoted->isChecked());
        QVERIFY(!d.chkHeaderLine->isChecked());
        QVERIFY(d.chkComments->isChecked());
        QCOMPARE(d.edtCommentPrefix->text(), QString("#"));
        QCOMPARE(visibleRows(d), 3);
        QCOMPARE(d.ElementsText().mid(0, 4), QStringList({"Title", "", "Year", ""}));
        QVERIFY(d.ElementsUnchanged());

        // Create Layout and Save accept the type's own name, in any case.
        typeInto(d.edtElement[1], "Author");
        d.edtFileTypeName->selectAll();
        QTest::keyClicks(d.edtFileTypeName, "BOOKS");
        layOut(d, 3);
        QVERIFY(env.messages.isEmpty());
        QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].text, QString("BOOKS file successfully saved"));
        QCOMPARE(env.readFile(env.typeListFile()), QByteArray("Sales\r\nBooks\r\n"));
        QCOMPARE(TypeStore::readCaptions("Books", 3), QStringList({"Title", "Author", "Year"}));
        QCOMPARE(TypeStore::readTypeDescription("Books").delimiter, QString("\t"));
        QVERIFY(TypeStore::readTypeDescription("Books").quoted);
        QCOMPARE(d.TouchedTypes(), QStringList{"BOOKS"});
        QVERIFY(d.ElementsUnchanged());

        // Another listed name, whatever its case, is replaced only when the user
        // says so.
        d.edtFileTypeName->selectAll();
        QTest::keyClicks(d.edtFileTypeName, "sales");
        env.answers << MessageAnswer::No;
        QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
        QCOMPARE(env.messages.size(), 2);
        QCOMPARE(env.messages[1].kind, MessageKind::Warning);
        QCOMPARE(env.messages[1].text,
                 QString("A file type named sales already exists. Replace it?"));
        QVERIFY(!QFile::exists(env.descriptionFile("sales")));
        QCOMPARE(env.readFile(env.typeListFile()), QByteArray("Sales\r\nBooks\r\n"));
    }

    // A new type under a listed name, in another case, would replace the
    // listed type's description: the user is asked first.
    void aNewTypeUnderAListedNameIsAsked_data() {
        QTest::addColumn<MessageAnswer>("answer");
        QTest::newRow("No") << MessageAnswer::No;
        QTest::newRow("Yes") << MessageAnswer::Yes;
    }
    void aNewTypeUnderAListedNameIsAsked() {
        QFETCH(MessageAnswer, answer);
        TestEnvironment env;
        env.writeTypeList("oui\r\n");
        env.writeDescription("oui", "[General]\r\nNumCols=4\r\n");
        const QByteArray before = env.readFile(env.descriptionFile("oui"));
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        nameAndDelimiter(d, "OUI");
        d.edtNumElements->setValue(1);
        typeInto(d.edtElement[0], "x");
        env.answers << answer;
        QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
        QCOMPARE(env.messages[0].kind, MessageKind::Warning);
        QCOMPARE(env.messages[0].buttons, MessageButtons::YesNo);
        QCOMPARE(env.readFile(env.typeListFile()), QByteArray("oui\r\n"));
        if (answer == MessageAnswer::No) {
            QCOMPARE(env.messages.size(), 1);
            QCOMPARE(QApplication::focusWidget(), d.edtFileTypeName);
            QCOMPARE(env.readFile(env.descriptionFile("oui")), before);
        } else {
            QCOMPARE(env.messages.size(), 2);
            QCOMPARE(TypeStore::readTypeDescription("oui").numberOfColumns, 1);
        }
    }

    // After one type is saved, a sample starts another: its name and captions
    // come from the new file, and the first type stays as it was saved.
    void aSecondSampleStartsANewType() {
        TestEnvironment env;
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        env.openAnswers << env.writeFile("first.csv", "Id,Name\r\n1,Ann\r\n2,Bob\r\n");
        QTest::mouseClick(d.btnDescribeFromSample, Qt::LeftButton);
        QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
        QCOMPARE(TypeStore::readTypeDescription("first").numberOfColumns, 2);
        env.openAnswers << env.writeFile("second.txt", "1;2;3\n4;5;6\n");
        QTest::mouseClick(d.btnDescribeFromSample, Qt::LeftButton);
        QCOMPARE(d.edtFileTypeName->text(), QString("second"));
        QCOMPARE(d.ElementsText().mid(0, 3), QStringList({"", "", ""}));
        QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
        QCOMPARE(env.messages.last().text, QString("second file successfully created"));
        QCOMPARE(TypeStore::readTypeDescription("second").numberOfColumns, 3);
        QCOMPARE(TypeStore::readCaptions("first", 2), QStringList({"Id", "Name"}));
        QCOMPARE(TypeStore::readTypeDescription("first").numberOfColumns, 2);
        // Saving it under the first type's name is asked; No keeps that type.
        d.edtFileTypeName->selectAll();
        QTest::keyClicks(d.edtFileTypeName, "first");
        env.answers << MessageAnswer::No;
        QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
        QCOMPARE(env.messages.last().text,
                 QString("A file type named first already exists. Replace it?"));
        QCOMPARE(TypeStore::readTypeDescription("first").numberOfColumns, 2);
    }

    void editingAsksBeforeDroppingChanges_data() {
        QTest::addColumn<MessageAnswer>("answer");
        QTest::newRow("Yes") << MessageAnswer::Yes;
        QTest::newRow("No") << MessageAnswer::No;
    }
    void editingAsksBeforeDroppingChanges() {
        QFETCH(MessageAnswer, answer);
        TestEnvironment env;
        env.writeTypeList("Books\r\n");
        env.writeDescription("Books", "[General]\r\nNumCols=1\r\n[ColNames]\r\nElCaption1=T\r\n");
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        layOut(d, 2, {"Mine"});
        env.answers << answer;
        QTest::mouseClick(d.btnEditType, Qt::LeftButton);
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].text, QString("There are unsaved changes. Discard them?"));
        QCOMPARE(env.messages[0].buttons, MessageButtons::YesNo);
        const bool loaded = answer == MessageAnswer::Yes;
        QCOMPARE(d.edtElement[0]->text(), QString(loaded ? "T" : "Mine"));
        QCOMPARE(d.edtFileTypeName->text(), QString(loaded ? "Books" : ""));
        QCOMPARE(d.ElementsUnchanged(), loaded);
    }

    void deletesAListedTypeAfterAsking_data() {
        QTest::addColumn<MessageAnswer>("answer");
        QTest::newRow("Yes") << MessageAnswer::Yes;
        QTest::newRow("No") << MessageAnswer::No;
    }
    void deletesAListedTypeAfterAsking() {
        QFETCH(MessageAnswer, answer);
        TestEnvironment env;
        env.writeTypeList("Sales\r\nBooks\r\n");
        env.writeDescription("Books", "[General]\r\nNumCols=1\r\n");
        env.writeDescription("Sales", "[General]\r\nNumCols=2\r\n");
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        d.cmbxListedTypes->setCurrentIndex(1);
        env.answers << answer;
        QTest::mouseClick(d.btnDeleteType, Qt::LeftButton);
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].kind, MessageKind::Warning);
        QCOMPARE(env.messages[0].text, QString("Delete the file type Books and its description?"));
        QCOMPARE(env.messages[0].buttons, MessageButtons::YesNo);
        const bool deleted = answer == MessageAnswer::Yes;
        QCOMPARE(env.readFile(env.typeListFile()),
                 QByteArray(deleted ? "Sales\r\n" : "Sales\r\nBooks\r\n"));
        QCOMPARE(QFile::exists(env.descriptionFile("Books")), !deleted);
        QVERIFY(QFile::exists(env.descriptionFile("Sales")));
        QCOMPARE(d.cmbxListedTypes->count(), deleted ? 1 : 2);
        QCOMPARE(d.TouchedTypes(), deleted ? QStringList{"Books"} : QStringList{});
        // With nothing listed there is nothing to edit or delete.
        if (deleted) {
            env.answers << MessageAnswer::Yes;
            QTest::mouseClick(d.btnDeleteType, Qt::LeftButton);
            QCOMPARE(d.cmbxListedTypes->count(), 0);
            QVERIFY(!d.btnDeleteType->isEnabled());
            QVERIFY(!d.btnEditType->isEnabled());
            QCOMPARE(env.readFile(env.typeListFile()), QByteArray());
        }
    }

    void closeGuard_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QList<MessageAnswer>>("answers");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closes");
        const QList<MessageAnswer> yes{MessageAnswer::Yes};
        const QList<MessageAnswer> no{MessageAnswer::No};
        QTest::newRow("untouched") << "" << no << false << true;
        QTest::newRow("caption typed, Yes") << "caption" << yes << true << true;
        QTest::newRow("caption typed, No") << "caption" << no << true << false;
        QTest::newRow("caption typed and erased") << "erased" << no << false << true;
        QTest::newRow("name, delimiter, count only") << "others" << no << false << true;
        QTest::newRow("saved, then delimiter changed") << "saved+delimiter" << no << false << true;
        QTest::newRow("saved, then caption changed") << "saved+caption" << no << true << false;
    }
    void closeGuard() {
        QFETCH(QString, edit);
        QFETCH(QList<MessageAnswer>, answers);
        QFETCH(bool, asked);
        QFETCH(bool, closes);
        TestEnvironment env;
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        layOut(d, 2);
        if (edit.startsWith("saved")) {
            nameAndDelimiter(d, "Saved", ";");
            typeInto(d.edtElement[0], "First");
            QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
            QCOMPARE(env.messages.size(), 1);
            env.messages.clear();
        }
        if (edit == "caption" || edit == "saved+caption") {
            typeInto(d.edtElement[1], "Second");
        } else if (edit == "erased") {
            typeInto(d.edtElement[1], "ab");
            QTest::keyClick(d.edtElement[1], Qt::Key_Backspace);
            QTest::keyClick(d.edtElement[1], Qt::Key_Backspace);
        } else if (edit == "others" || edit == "saved+delimiter") {
            setDelimiterText(d, "|");
            typeInto(d.edtFileTypeName, "Other");
            setCount(d, 9);
        }
        // Esc does not close the dialog, nor does it ask.
        QTest::keyClick(d.edtElement[0], Qt::Key_Escape);
        QVERIFY(d.isVisible());
        QVERIFY(env.messages.isEmpty());

        env.answers = answers;
        QCOMPARE(d.close(), closes);
        QCOMPARE(d.isVisible(), !closes);
        QCOMPARE(env.messages.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(env.messages[0].kind, MessageKind::Information);
            QCOMPARE(env.messages[0].text, QString("There are unsaved changes. Close anyway?"));
            QCOMPARE(env.messages[0].buttons, MessageButtons::YesNo);
        }
        if (!closes)
            QCOMPARE(d.edtElement[1]->text(), QString("Second"));
    }

    // Moving text from one caption to the next changes both captions, even
    // though all captions read one after the other are the same as saved.
    void closeGuardSeesTextMovedBetweenCaptions() {
        TestEnvironment env;
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        QTest::keyClicks(d.edtFileTypeName, "Moved");
        layOut(d, 2, {"ab"});
        QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
        QCOMPARE(env.messages.size(), 1);
        env.messages.clear();

        QTest::keyClick(d.edtElement[0], Qt::Key_End);
        QTest::keyClick(d.edtElement[0], Qt::Key_Backspace);
        typeInto(d.edtElement[1], "b");
        QCOMPARE(d.edtElement[0]->text(), QString("a"));
        QCOMPARE(d.edtElement[1]->text(), QString("b"));

        env.answers << MessageAnswer::No;
        QVERIFY(!d.close());
        QVERIFY(d.isVisible());
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].text, QString("There are unsaved changes. Close anyway?"));
        QCOMPARE(env.messages[0].buttons, MessageButtons::YesNo);
    }

    // A write that fails part way, as on a full disk, must leave the old file as
    // it was. Qt's buffered save misses a failure that shows only when the last
    // buffer is flushed, so a short file is then replaced by a truncated one; a
    // long file is written in one go and its failure is caught.
    void failedDescriptionWriteStopsTheSave_data() {
        QTest::addColumn<bool>("noDirectory");
        QTest::addColumn<int>("captionLength");
        QTest::newRow("description directory cannot be made") << true << 5;
        QTest::newRow("disk full, long description") << false << 20000;
        QTest::newRow("disk full, short description") << false << 5;
    }
    void failedDescriptionWriteStopsTheSave() {
        QFETCH(bool, noDirectory);
        QFETCH(int, captionLength);
        TestEnvironment env;
        // The list in the working directory: the description directory may be a file.
        env.writeFile("FileTypes.txt", "Sales\r\n");
        if (noDirectory)
            env.writeFile(env.descriptionDir(), "not a directory");
        else
            env.writeDescription("Books",
                                 "[General]\r\nNumCols=1\r\n[ColNames]\r\nElCaption1=Old\r\n");
        const QString path = env.descriptionFile("Books");
        const QByteArray oldDescription = env.readFile(path);
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        nameAndDelimiter(d, "Books");
        layOut(d, 2, {"Title"});
        pasteInto(d.edtElement[1], QString(captionLength, 'a'));
        {
            const FileSizeLimit full(noDirectory ? RLIM_INFINITY : 8);
            QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
        }
        QCOMPARE(env.readFile(path), oldDescription);
        QCOMPARE(env.readFile("FileTypes.txt"), QByteArray("Sales\r\n"));
        QCOMPARE(QDir(env.workDir()).entryList(QDir::Files), QStringList{"FileTypes.txt"});
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].kind, MessageKind::Error);
        QCOMPARE(env.messages[0].caption, QGuiApplication::applicationDisplayName());
        QCOMPARE(env.messages[0].text, QString("Unable to write to %1.").arg(path));
        // Nothing was saved, so closing still asks.
        env.answers << MessageAnswer::No;
        QVERIFY(!d.close());
        QCOMPARE(env.messages.size(), 2);
        QCOMPARE(env.messages[1].text, QString("There are unsaved changes. Close anyway?"));
    }

    void failedTypeListWriteKeepsTheOldList_data() {
        QTest::addColumn<int>("entryLength");
        QTest::newRow("long list") << 20000;
        QTest::newRow("short list") << 300;
    }
    void failedTypeListWriteKeepsTheOldList() {
        QFETCH(int, entryLength);
        TestEnvironment env;
        const QByteArray oldList = "Sales\r\n" + QByteArray(entryLength, 'x') + "\r\n";
        env.writeTypeList(oldList);
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        QTest::keyClicks(d.edtFileTypeName, "B");
        typeInto(d.edtDelimiterChar, ",");
        layOut(d, 1, {"A"});
        {
            // Room for the short description, not for the list.
            const FileSizeLimit full(200);
            QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
        }
        QCOMPARE(TypeStore::readCaptions("B", 1), QStringList{"A"});
        QCOMPARE(env.readFile(env.typeListFile()), oldList);
        QCOMPARE(QDir(env.descriptionDir()).entryList(QDir::Files),
                 QStringList({"B.ini", "FileTypes.txt"}));
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].kind, MessageKind::Error);
        QVERIFY2(env.messages[0].text.startsWith(
                     QString("Cannot create file \"%1\". ").arg(env.typeListFile())),
                 qPrintable(env.messages[0].text));
        // The captions are on disk: closing does not ask.
        QVERIFY(d.close());
        QCOMPARE(env.messages.size(), 1);
    }
    void describedTypeCanBeChosenAndViewed() {
        TestEnvironment env;
        env.writeTypeList("Sales\r\n");
        env.writeDescription("Sales", "[General]\r\nNumCols=2\r\n[ColNames]\r\n"
                                      "ElCaption1=Region\r\nElCaption2=Total\r\n");
        const QString data = env.writeFile("books.csv", "Dune;Herbert;1965\r\n Emma ;Austen\r\n");
        TfQuorvel w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(chooseType(w, 0));

        QPointer<TfNewFileTypeDescriber> shown;
        bool modal = false;
        QTimer::singleShot(0, &w, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* found = qobject_cast<TfNewFileTypeDescriber*>(top);
                    found && found->isVisible())
                    shown = found;
            }
            if (!shown)
                return;
            TfNewFileTypeDescriber& d = *shown;
            // Whatever happens below, the dialog closes so that the test goes on.
            const auto closing = qScopeGuard([&] {
                env.answers.clear();
                d.close();
            });
            modal = QApplication::activeModalWidget() == &d;
            QVERIFY(QTest::qWaitForWindowActive(&d));
            QCOMPARE(QApplication::focusWidget(), d.edtFileTypeName);
            typeKeys(d.edtFileTypeName, "Books!");
            QTest::keyClick(d.edtFileTypeName, Qt::Key_Tab);
            QTest::keyClicks(QApplication::focusWidget(), ";");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
            QTest::mouseClick(d.btnCreateList, Qt::LeftButton);
            QTest::keyClicks(QApplication::focusWidget(), "Title");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClicks(QApplication::focusWidget(), " Author ");
            QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
        });
        QTest::mouseClick(w.btnCreateNewFileType, Qt::LeftButton);

        QVERIFY(modal);
        QVERIFY(shown.isNull()); // freed when it closed
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].text, QString("Books file successfully created"));
        // The list is read again; the shown type and grid stay as they were.
        QCOMPARE(w.cmbxFileType->count(), 2);
        QCOMPARE(w.cmbxFileType->itemText(1), QString("Books"));
        QCOMPARE(w.cmbxFileType->currentIndex(), -1);
        QCOMPARE(w.cmbxFileType->currentText(), QString("Sales"));
        QCOMPARE(w.FileTypeName, QString("Sales"));
        QCOMPARE(w.gridModel()->caption(0), QString("Region"));

        QVERIFY(chooseType(w, 1));
        QCOMPARE(w.FileTypeName, QString("Books"));
        QCOMPARE(w.NumberOfColumns, 2);
        QCOMPARE(w.gridModel()->caption(0), QString("Title"));
        QCOMPARE(w.gridModel()->caption(1), QString("Author"));
        openFile(w, env, data);
        QCOMPARE(w.CurrentDelimiter, QString(";"));
        QCOMPARE(w.lblRecCount->text(), QString("2 Rows"));
        QCOMPARE(w.gridModel()->cell(0, 0), QString("Dune"));
        QCOMPARE(w.gridModel()->cell(0, 1), QString("Herbert"));
        QCOMPARE(w.gridModel()->cell(1, 0), QString("Emma"));
        QCOMPARE(w.gridModel()->cell(1, 1), QString("Austen"));
        QCOMPARE(env.messages.size(), 1);
    }

    // The main window's list follows, and a type in use that was changed is read
    // again, one that was deleted is no longer chosen.
    void mainWindowFollowsEditedAndDeletedTypes_data() {
        QTest::addColumn<bool>("deleteIt");
        QTest::newRow("edited") << false;
        QTest::newRow("deleted") << true;
    }
    void mainWindowFollowsEditedAndDeletedTypes() {
        QFETCH(bool, deleteIt);
        TestEnvironment env;
        env.writeTypeList("Sales\r\nBooks\r\n");
        env.writeDescription("Books", "[General]\r\nNumCols=2\r\nDelimiter=;\r\n[ColNames]\r\n"
                                      "ElCaption1=Title\r\nElCaption2=Author\r\n");
        const QString data = env.writeFile("books.txt", "Dune;Herbert\r\n");
        TfQuorvel w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(chooseType(w, 1));
        openFile(w, env, data);
        QCOMPARE(w.gridModel()->cell(0, 0), QString("Dune"));
        bool shown = false;
        whileModalOpen<TfNewFileTypeDescriber>(
            [&] { QTest::mouseClick(w.btnCreateNewFileType, Qt::LeftButton); },
            [&](TfNewFileTypeDescriber& d) {
                shown = true;
                // The type in use is the one ready to edit or delete.
                QCOMPARE(d.cmbxListedTypes->currentText(), QString("Books"));
                if (deleteIt) {
                    env.answers << MessageAnswer::Yes;
                    QTest::mouseClick(d.btnDeleteType, Qt::LeftButton);
                } else {
                    QTest::mouseClick(d.btnEditType, Qt::LeftButton);
                    d.edtElement[1]->selectAll();
                    QTest::keyClicks(d.edtElement[1], "Writer");
                    QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
                }
            });
        QVERIFY(shown);
        QCOMPARE(w.cmbxFileType->count(), deleteIt ? 1 : 2);
        if (deleteIt) {
            QCOMPARE(w.FileTypeName, QString());
            QCOMPARE(w.cmbxFileType->currentText(), QString());
            QVERIFY(!w.btnOpenFile->isEnabled());
        } else {
            QCOMPARE(w.FileTypeName, QString("Books"));
            QCOMPARE(w.gridModel()->caption(0), QString("Title"));
            QCOMPARE(w.gridModel()->caption(1), QString("Writer"));
        }
        // The file is split again under the changed type; with the type gone, the
        // grid and every label about the file are cleared.
        QCOMPARE(w.gridModel()->cell(0, 0), deleteIt ? QString() : QString("Dune"));
        QCOMPARE(w.lblRecCount->text(), deleteIt ? QString("No Records") : QString("1 Rows"));
        QCOMPARE(w.lblFileOrigin->text(), deleteIt ? QString() : data);
    }
};

QTEST_MAIN(TestDescriber)
#include "tst_describer.moc"
