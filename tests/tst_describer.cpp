// The type describer as a form: its layout, the keys and boxes, the element
// rows. Saving a type is in tst_describersave, editing and deleting in tst_describeredit.

#include "DescriberDriver.h"

#include <QAccessible>

using namespace DescriberDriver;

// Drives the type describer's window as a user would, with keys, mouse clicks and pastes, and
// compares what it then shows: geometry, texts, colours, focus and messages. Each test builds its
// own TestEnvironment and then its own describer, so no state passes between tests and the
// environment outlives the window. Tests that depend on focus or painting first wait until the
// window is active, since Qt reports no focus widget otherwise. A slot ending in _data supplies
// the rows for the slot of the same name, which runs once for each row. Element rows count from 1
// in names and captions but from 0 in the arrays lblEl and edtElement.
class TestDescriber : public QObject {
    Q_OBJECT

private slots:
    // Checks the state before anything is typed: window flags, placement, captions and defaults.
    // Changing a default or a designed position in the describer means changing it here too.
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
        // The two centres may differ by two pixels in sum, since halving odd widths and heights
        // rounds. The frame is measured, not the bare window, so the title bar counts in the
        // centring.
        QVERIFY((d.frameGeometry().center() - screen.center()).manhattanLength() <= 2);
        // At least its designed size, and never smaller than what it holds.
        QVERIFY(d.width() >= 780 && d.height() >= 477);
        // The window opens at the smallest size it allows, and the next check makes sure that it
        // is not fixed there: it can still be made larger.
        QCOMPARE(d.minimumSize(), d.size());
        QVERIFY(d.minimumSize() != d.maximumSize());

        // Boxes keep their designed tops and sizes; where a label's text needs
        // more room than designed, they stand further right.
        const auto designed = [](QWidget* w, QRect rect) {
            // These macros return from the lambda, not from the test. A box out of place is
            // recorded as a failure, but the checks after the call still run.
            QCOMPARE(w->y(), rect.y());
            QCOMPARE(w->size(), rect.size());
            QVERIFY2(w->x() >= rect.x(), qPrintable(w->objectName()));
        };
        designed(d.edtFileTypeName, QRect(394, 16, 200, 21));
        designed(d.edtDelimiterChar, QRect(480, 48, 64, 21));
        designed(d.edtNumElements, QRect(450, 78, 48, 21));
        QCOMPARE(d.btnCreateList->y(), 78);
        QCOMPARE(d.btnSaveChanges->y(), 48);
        // The divider leaves two pixels free at either side, hence the window's width less 4. Its
        // top, 204, is what the element rows are placed by.
        QCOMPARE(d.Bevel1->geometry(), QRect(2, 204, d.width() - 4, 4));
        QCOMPARE(d.Label2->text(),
                 QString("Enter the Delimiting Character -- usually ',' (comma) or ';' "
                         "(semi-colon)"));
        QCOMPARE(d.btnCreateList->text(), QString("&Create Layout"));
        QCOMPARE(d.btnSaveChanges->text(), QString("&Save Changes"));
        // Close stands below Save Changes, in the room the layout leaves there
        // (further right where the texts before it are wider).
        QCOMPARE(d.btnClose->y(), 78);
        QVERIFY(d.btnClose->x() >= d.btnSaveChanges->x());
        QVERIFY(d.btnClose->x() > d.btnCreateList->geometry().right());
        QCOMPARE(d.btnClose->text(), QString("Cl&ose"));

        QCOMPARE(d.edtFileTypeName->text(), QString());
        QCOMPARE(d.edtDelimiterChar->currentText(), QString());
        QCOMPARE(d.edtNumElements->text(), QString("0"));
        QVERIFY(!d.chkQuoted->isChecked());
        QVERIFY(!d.chkHeaderLine->isChecked());
        QVERIFY(!d.chkComments->isChecked());
        // The prefix box is disabled because comment lines are not chosen at the start; it follows
        // chkComments.
        QVERIFY(!d.edtCommentPrefix->isEnabled());
        QVERIFY(d.chkBlankLines->isChecked());
        QCOMPARE(d.cmbxDecimal->currentText(), QString("Point: 1.5"));
        QCOMPARE(d.cmbxThousands->currentText(), QString("None: 1000"));
        QCOMPARE(visibleRows(d), 0);
        QCOMPARE(QApplication::focusWidget(), d.edtFileTypeName);

        // Resizing moves nothing.
        const QRect save = d.btnSaveChanges->geometry();
        // Index 26 is element 27, the last row of the last column. No row is visible yet, but its
        // box already has its place.
        const QRect last = d.edtElement[26]->geometry();
        d.resize(d.width() + 120, d.height() + 90);
        QCOMPARE(d.btnSaveChanges->geometry(), save);
        QCOMPARE(d.edtElement[26]->geometry(), last);
    }

    // The rows take the first and last element of the outer columns, the first of the middle one
    // and some between. Boxes stand 32 pixels apart: element 4 is three steps below element 1, 120
    // + 3 * 32 = 216. Labels lie two or three pixels lower than their boxes.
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
    // Heights must match exactly, while x may be larger than designed, because a wider font pushes
    // the boxes to the right. The window is never shown here: the rows have their places from
    // construction.
    void elementRowsStandInThreeColumns() {
        QFETCH(int, element);
        QFETCH(QRect, label);
        QFETCH(QRect, edit);
        TestEnvironment env;
        TfNewFileTypeDescriber d;
        const QLabel* lbl = d.findChild<QLabel*>(QString("lblEl%1").arg(element));
        const QLineEdit* edt = d.findChild<QLineEdit*>(QString("edtElement%1").arg(element));
        QVERIFY(lbl && edt);
        // The object name and the array must lead to the same widget: lblEl15 is lblEl[14]. Other
        // tests go by the index alone and rely on this.
        QCOMPARE(lbl, d.lblEl[std::size_t(element - 1)]);
        QCOMPARE(edt, d.edtElement[std::size_t(element - 1)]);
        QCOMPARE(lbl->text(), QString("%1. Name of Element").arg(element));
        // With the divider at 204 the rows move down by 204 - 109 = 95, so the box of element 4,
        // designed at 216, stands at 311.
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
        // With the full 27 rows laid out the window is at its most crowded, so smaller layouts
        // need no run of their own.
        d.LayOutElements(27);
        QList<QWidget*> shown;
        // Direct children share the window's coordinates, so their rectangles can be compared with
        // d.rect() and with one another. Nested widgets, such as the line edit inside a combo box,
        // would be measured from their own parent and would seem to overlap it.
        for (QWidget* w : d.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!w->isVisible() || w == d.Bevel1)
                continue;
            shown << w;
            QVERIFY2(d.rect().contains(w->geometry()), qPrintable(w->objectName()));
            if (auto* label = qobject_cast<QLabel*>(w)) {
                // The ampersand marks the accelerator and is not drawn as a character; counting it
                // would ask for more width than the label needs.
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
        // Keeps the loops from passing on next to nothing: 27 labels and 27 boxes alone make 54,
        // and the other controls must bring the count above 70.
        QVERIFY(shown.size() > 70);
        for (int i = 0; i < shown.size(); ++i) {
            // Starting at i + 1 compares each pair once and no widget with itself.
            for (int j = i + 1; j < shown.size(); ++j)
                QVERIFY2(!shown[i]->geometry().intersects(shown[j]->geometry()),
                         qPrintable(shown[i]->objectName() + " / " + shown[j]->objectName()));
        }
    }

    // What a screen reader says of each box: its label's words.
    void boxesHaveAccessibleNames() {
        TestEnvironment env;
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        d.LayOutElements(27);
        // A widget without an accessible interface gives an empty name, so the comparison fails
        // with a readable message instead of a crash on a null pointer.
        const auto name = [](QWidget* w) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
            return face ? face->text(QAccessible::Name) : QString();
        };
        QCOMPARE(name(d.edtFileTypeName), QString("Name of Data File Type"));
        QCOMPARE(name(d.edtDelimiterChar), QString("Delimiting Character"));
        QCOMPARE(name(d.edtNumElements), QString("Number of Data Elements per Row"));
        QCOMPARE(name(d.edtCommentPrefix), QString("Comment Lines Start With"));
        for (int k = 1; k <= 27; ++k)
            QCOMPARE(name(d.edtElement[std::size_t(k - 1)]), QString("%1. Name of Element").arg(k));
        // The caption is "Cl&ose"; the name read out must not contain the accelerator's mark.
        QCOMPARE(name(d.btnClose), QString("Close"));
    }

    // The expected list begins and ends with the name box: the first entry is where the focus is
    // put, the last proves that Tab wraps round. A control added to the form has to be added here
    // at its place in the tab order.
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
        expected << d.btnSaveChanges << d.btnClose << d.chkQuoted << d.chkHeaderLine
                 << d.chkComments << d.btnLinesAndQuotes << d.chkBlankLines << d.cmbxDecimal
                 << d.cmbxThousands << d.btnDescribeFromSample << d.cmbxListedTypes
                 << d.edtFileTypeName;
        // Starts at 1 because entry 0 already has the focus. The key goes to whichever widget
        // holds the focus, so after one wrong step the test stops there.
        for (int i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected[i]);
        }
    }

    // Letters, digits and the underscore stay; blanks, punctuation and path separators are
    // dropped. An accented letter is dropped too, not turned into its plain form: "Cafés" becomes
    // "Cafs".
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
        // Backspace also arrives as a key press, so a filter on typed characters must let it
        // through.
        QTest::keyClick(d.edtFileTypeName, Qt::Key_Backspace);
        QCOMPARE(d.edtFileTypeName->text(), expected.chopped(1));
    }

    // Copy, cut and undo are swallowed along with other control keys. The text "abc" is selected
    // before they are pressed, so a copy or cut that got through would replace "before" on the
    // clipboard, and a cut would empty the box as well.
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
        QCOMPARE(d.edtFileTypeName->text(), QString("abc"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
        // Return must not press a default button or close the window.
        QVERIFY(d.isVisible());
        // Keys that type no character still edit.
        QTest::keyClick(d.edtFileTypeName, Qt::Key_Home);
        // Home drops the selection, so Delete takes just the "a" and leaves "bc". End and Left
        // then put the cursor before the "c", where the underscore goes in.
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
    // The three ways of pasting must end in the same filtered text, so a filter that watches key
    // presses alone is not enough: the menu's action sends none.
    void pastedNameIsFiltered() {
        QFETCH(QString, how);
        TestEnvironment env;
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        QTest::keyClicks(d.edtFileTypeName, "Xy");
        // Puts the cursor between "X" and "y", so the paste has to go in at the cursor and not
        // replace or follow the whole text.
        QTest::keyClick(d.edtFileTypeName, Qt::Key_Left);
        QGuiApplication::clipboard()->setText("  Sales 2008/../x.ini\t");
        if (how == "ctrl+v") {
            QTest::keyClick(d.edtFileTypeName, Qt::Key_V, Qt::ControlModifier);
        } else if (how == "shift+insert") {
            QTest::keyClick(d.edtFileTypeName, Qt::Key_Insert, Qt::ShiftModifier);
        } else {
            // The caller owns the menu that Qt creates, hence the unique_ptr. Its action is found
            // by its words, because the text also carries an accelerator mark and may end with the
            // shortcut.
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
        // The clipboard's text shrinks to "Sales2008xini", 13 characters. Put in after the "X",
        // they leave the cursor at 1 + 13 = 14, just before the "y".
        QCOMPARE(d.edtFileTypeName->cursorPosition(), 14);
    }

    // The box with the focus is light blue, and the one just left goes back to the window's own
    // colour. Both halves are checked at each step, so a box that keeps its highlight is found.
    void focusColourFollowsTheFocus() {
        TestEnvironment env;
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        d.LayOutElements(27);
        d.edtFileTypeName->setFocus();
        QList<QWidget*> boxes{d.edtFileTypeName, d.edtDelimiterChar, d.edtNumElements};
        for (QLineEdit* edit : d.edtElement)
            boxes << edit;
        // Three boxes at the top and 27 elements.
        QCOMPARE(boxes.size(), 30);
        for (int i = 0; i < boxes.size(); ++i) {
            boxes[i]->setFocus(Qt::TabFocusReason);
            QCOMPARE(baseColour(boxes[i]), kLightBlue);
            if (i > 0)
                QCOMPARE(baseColour(boxes[i - 1]), windowColour(boxes[i - 1]));
        }
        // Here the describer itself moves the focus, from the button to the first element, and the
        // colour has to follow that as it does a Tab.
        setCount(d, 27);
        QTest::mouseClick(d.btnCreateList, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), d.edtElement[0]);
        QCOMPARE(baseColour(d.edtElement[0]), kLightBlue);
        QCOMPARE(baseColour(d.edtNumElements), windowColour(d.edtNumElements));

        // What is painted, not only what is set.
        typeInto(d.edtDelimiterChar, "");
        // Samples a point five pixels in from the right edge at half height, clear of the frame
        // and of text that starts at the left. For the delimiter the line edit inside is taken,
        // since the combo box's own right edge holds its arrow.
        const auto pixel = [](QWidget* box) {
            return box->grab().toImage().pixelColor(box->width() - 5, box->height() / 2);
        };
        QCOMPARE(pixel(d.edtDelimiterChar->lineEdit()), kLightBlue);
        QCOMPARE(pixel(d.edtFileTypeName), windowColour(d.edtFileTypeName));
    }

    // The first character typed stays and later ones are refused; they do not replace it.
    void delimiterHoldsOneCharacter() {
        TestEnvironment env;
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        typeInto(d.edtDelimiterChar, ";,|");
        QCOMPARE(d.edtDelimiterChar->currentText(), QString(";"));
    }

    // The ups are made before the downs. "25" with four ups goes 26, 27 and stays there; "10" with
    // one up and four downs gives 11, then 7. An empty box counts as 0. For "30" the second digit
    // would pass 27 and is refused, which leaves 3.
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
        // Makes one step by key or by a click on the arrow; with the mouse the key is ignored, and
        // the other way round. Both ways must keep the same limits.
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
        // The position is compared before the layout is made, and the box's text after it, when
        // even an emptied or unreadable entry has become a plain number.
        QCOMPARE(d.udNumElsPosition(), expected);
        QTest::mouseClick(d.btnCreateList, Qt::LeftButton);
        QCOMPARE(visibleRows(d), expected);
        QCOMPARE(d.edtNumElements->text(), QString::number(expected));
        QVERIFY(env.messages.isEmpty());
    }

    // An entry matches without regard to case or to blanks round it, but as a whole: "Sales" does
    // not take "Sales2".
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
        // An empty array means no list at all, so nothing is written. The list has to be in place
        // before the describer is constructed, which reads it then.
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
            // A refused name stops the layout before any row appears, and the focus goes back to
            // the box that needs correcting.
            QCOMPARE(visibleRows(d), 0);
            QCOMPARE(QApplication::focusWidget(), d.edtFileTypeName);
        } else {
            QVERIFY(env.messages.isEmpty());
            QCOMPARE(visibleRows(d), 3);
            QCOMPARE(QApplication::focusWidget(), d.edtElement[0]);
        }
    }

    // A smaller layout hides rows without clearing them, so a count lowered by mistake loses no
    // names. A text in a hidden row therefore does not mean that the element is in use; the count
    // decides that.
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
        // No captions are passed this time, so "c12" can only be the text kept from the first
        // layout.
        layOut(d, 12);
        QCOMPARE(d.edtElement[11]->text(), QString("c12"));
    }

    // With no rows there is no first element to take the focus, so it stays in the count box. Zero
    // is an accepted count and brings no warning.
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

    // A long list opens at once: each name is looked up once among those seen,
    // not compared with every other (which took most of a minute for 100,000).
    void longTypeListOpensAtOnce() {
        TestEnvironment env;
        constexpr int kNames = 200000;
        QByteArray list;
        for (int i = 0; i < kNames; ++i)
            list += "Type" + QByteArray::number(i) + "\r\n";
        // Two repeats, one differing in case and one in case and blanks. Neither may be listed
        // again, so the count stays at 200,000 and the last item is still Type199999.
        list += "TYPE7\r\n type8 \r\n";
        env.writeTypeList(list);
        TfNewFileTypeDescriber d;
        // The describer is not shown, so the names must be in the box as soon as it is
        // constructed. No time is measured: a slow lookup would show as a long run, not as a
        // failed comparison.
        QCOMPARE(d.cmbxListedTypes->count(), kNames);
        QCOMPARE(d.cmbxListedTypes->itemText(kNames - 1), QString("Type%1").arg(kNames - 1));
    }
};

// Widgets need a QApplication, which this macro creates; the guiless variant would not do here.
QTEST_MAIN(TestDescriber)
#include "tst_describer.moc"
