// The type describer saving what it describes: the description and the type
// list, refusals, whitespace delimiters, choices and samples. Editing and
// deleting listed types are in tst_describeredit.

#include "DescriberDriver.h"
#include "ui/LinesAndQuotesDialog.h"

using namespace DescriberDriver;

// Drives a real describer window with simulated keys and clicks, then compares the messages
// collected in TestEnvironment, the files left on disk and what TypeStore reads back. Each test
// creates its TestEnvironment first and writes any type list or description before it constructs
// the window, so the window finds them there. A slot ending in _data fills a table, and the slot
// of the same name without that ending runs once for each of its rows.
class TestDescriberSave : public QObject {
    Q_OBJECT
private slots:
    // filled and blanks hold element numbers counted from one: filled boxes get a caption, blanks
    // get only spaces. A row is refused when a filled element comes after one that is not.
    void saveRefusesSkippedElements_data() {
        QTest::addColumn<QList<int>>("filled");
        QTest::addColumn<QList<int>>("blanks");
        QTest::addColumn<bool>("accepted");
        QList<int> upTo20;
        for (int k = 1; k <= 20; ++k)
            upTo20 << k;
        // Element 4 is empty while 5 is filled, the smallest gap inside the list.
        QTest::newRow("1-3 and 5") << QList<int>{1, 2, 3, 5} << QList<int>{} << false;
        QTest::newRow("1-20 and 22") << (upTo20 + QList<int>{22}) << QList<int>{} << false;
        // mid(0, 19) keeps 1 to 19, so 20 is the gap and 21 the caption after it.
        QTest::newRow("1-19 and 21")
            << (upTo20.mid(0, 19) + QList<int>{21}) << QList<int>{} << false;
        QTest::newRow("blanks are not filled") << QList<int>{1, 3} << QList<int>{2} << false;
        // A gap needs no caption before it: 1 to 26 are empty and 27 is not.
        QTest::newRow("only 27") << QList<int>{27} << QList<int>{} << false;
        // With nothing filled there is no caption after a gap, so an entirely empty list is
        // accepted.
        QTest::newRow("all blank") << QList<int>{} << QList<int>{} << true;
        // The spaces in 21 come after the last caption, so they count as the empty end of the list
        // and are saved as "?".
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
        // All 27 rows are laid out first so that every box the row names is on show when the keys
        // are sent to it.
        layOut(d, 27);
        // Element numbers start at one and edtElement at zero: k = 5 types "e5" into
        // edtElement[4].
        for (int k : filled)
            typeInto(d.edtElement[std::size_t(k - 1)], QString("e%1").arg(k));
        for (int k : blanks)
            typeInto(d.edtElement[std::size_t(k - 1)], "   ");
        // Hidden boxes count like visible ones.
        layOut(d, 1);
        // The rule is asked directly before the button is used, so a failure tells whether the
        // check itself is wrong or the way saving uses it.
        QCOMPARE(d.NoElementSkipped(), accepted);
        QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
        // Accepted or refused, saving gives exactly one message, which also makes messages[0]
        // valid below.
        QCOMPARE(env.messages.size(), 1);
        if (accepted) {
            QCOMPARE(env.messages[0].text, QString("T file successfully created"));
            QStringList expected;
            // For the row "1-20" this builds e1 to e20 and then seven "?", the text read back for
            // an element without a caption.
            for (int k = 1; k <= 27; ++k)
                expected << (filled.contains(k) ? QString("e%1").arg(k) : QString("?"));
            // All 27 captions are read although the window was last laid out for one element, so
            // those in hidden boxes must have been written too.
            QCOMPARE(TypeStore::readCaptions("T", 27), expected);
        } else {
            QCOMPARE(env.messages[0].kind, MessageKind::Error);
            QCOMPARE(env.messages[0].text,
                     QString("At least one element was skipped. Fix that first."));
            // No description or list was written beforehand, so either file existing here would
            // mean that saving wrote something before it refused.
            QVERIFY(!QFile::exists(env.descriptionFile("T")));
            QVERIFY(!QFile::exists(env.typeListFile()));
        }
    }

    // Books has a description on disk but is not in the type list, so saving must update an
    // existing file and still treat the type as new. The second half saves the same type again
    // from the window that stayed open.
    void saveWritesTheDescriptionThenListsTheName() {
        TestEnvironment env;
        env.writeTypeList("Sales\r\n");
        // The old file holds one key the describer does not know, a larger column count, and a
        // caption for element 5, which is beyond the three elements saved below.
        env.writeDescription("Books", "[General]\r\nNumCols=9\r\nExtra=kept\r\n[ColNames]\r\n"
                                      "ElCaption5=old\r\n");
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        QTest::keyClicks(d.edtFileTypeName, "Books");
        typeInto(d.edtDelimiterChar, ";");
        // The spaces around Author are there to be trimmed: the caption is read back as "Author".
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
        // Five captions are read for three columns: 4 never had one and 5 held "old", and both
        // must now read "?".
        QCOMPARE(TypeStore::readCaptions("Books", 5),
                 QStringList({"Author", "Title", "ISBN", "?", "?"}));
        // The raw bytes are searched because TypeStore's readers would not show whether an unknown
        // key such as Extra survived or whether old text was left in the file.
        const QByteArray ini = env.readFile(env.descriptionFile("Books"));
        QVERIFY(ini.contains("Extra=kept"));
        QVERIFY(!ini.contains("old"));
        // The name goes on a line of its own after those already listed, with the same CRLF
        // ending.
        QCOMPARE(env.readFile(env.typeListFile()), QByteArray("Sales\r\nBooks\r\n"));
        QVERIFY(d.isVisible());

        // Saving again, after a change, saves in place: the name is listed once.
        typeInto(d.edtElement[2], "");
        // The caption ISBN is still in the box, and End puts the cursor behind it, so the keys
        // typed next make ISBN13 and do not replace it.
        QTest::keyClick(d.edtElement[2], Qt::Key_End);
        QTest::keyClicks(d.edtElement[2], "13");
        QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
        // The bytes are the same as after the first save: a name already listed is not added a
        // second time.
        QCOMPARE(env.readFile(env.typeListFile()), QByteArray("Sales\r\nBooks\r\n"));
        QCOMPARE(env.messages.size(), 2);
        QCOMPARE(env.messages[1].kind, MessageKind::Information);
        // The first save said "created"; now that the name is listed, the message says "saved".
        QCOMPARE(env.messages[1].text, QString("Books file successfully saved"));
        QCOMPARE(TypeStore::readCaption("Books", 3), QString("ISBN13"));
    }

    // Laying out five captions and then two rows leaves c, d and e in hidden boxes. The column
    // count must follow the rows laid out, while the captions are written for every filled box.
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
        // The sixth element was never filled, so it reads "?" and shows where the written captions
        // end.
        QCOMPARE(TypeStore::readCaptions("Wide", 6), QStringList({"a", "b", "c", "d", "e", "?"}));
    }

    // Saving with no name wrote ".ini" and listed an empty name; saving with no
    // delimiter wrote a type that splits nothing and reported success.
    void saveRefusesWhatWouldNotWork_data() {
        // Each row has one thing wrong. focus is the object name of the box that must have the
        // focus once the message has been given.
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
        // "Spa" is neither a single character nor a whole word from the list, so it must be
        // refused like an empty box and not completed to Space or cut to "S".
        QTest::newRow("a word only begun") << "Books"
                                           << "Spa" << noDelimiter << "edtDelimiterChar";
    }
    void saveRefusesWhatWouldNotWork() {
        QFETCH(QString, name);
        QFETCH(QString, delimiter);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestEnvironment env;
        // With one name already listed, unchanged bytes at the end show that a refused save
        // neither added a line nor rewrote the list.
        env.writeTypeList("Sales\r\n");
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        nameAndDelimiter(d, name, delimiter);
        // One filled element leaves no gap, so the refusal can only come from the name or the
        // delimiter.
        layOut(d, 1, {"x"});
        QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].kind, MessageKind::Error);
        QCOMPARE(env.messages[0].text, message);
        // The box is compared by object name because the data rows are made before there is a
        // window whose boxes they could point to.
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(env.readFile(env.typeListFile()), QByteArray("Sales\r\n"));
        QVERIFY(QDir(env.descriptionDir()).entryList({"*.ini"}).isEmpty());
        // Nothing was saved: closing asks.
        env.answers << MessageAnswer::No;
        // The answer No is queued first, since close() asks its question before it returns. No
        // keeps the window open, so close() returns false.
        QVERIFY(!d.close());
    }

    // A tab cannot be typed into a box (Tab moves the focus) and a blank cannot be
    // seen: both are picked from the list or typed as words, and show as words.
    void whitespaceDelimitersFromTheKeyboard_data() {
        // how says what to do with input: "down" reads it as a number of presses of the Down key,
        // "type" sends it as keys and "paste" goes through the clipboard. shown is the text in the
        // box before saving, stored the character the description must hold.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        // From the empty box one press of Down reaches Tab, two reach Space and four reach ";".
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
        // The word is understood in lower case too. The box leaves it as typed, but the tab
        // character is what is stored.
        QTest::newRow("Tab typed as a word") << "type"
                                             << "tab"
                                             << "tab"
                                             << "\t";
        QTest::newRow("Space typed as a word") << "type"
                                               << "Space"
                                               << "Space"
                                               << " ";
        // A blank typed alone turns into the word Space at once, so the box never looks empty
        // while it holds a delimiter.
        QTest::newRow("the space bar") << "type"
                                       << " "
                                       << "Space"
                                       << " ";
        QTest::newRow("a tab pasted") << "paste"
                                      << "\t"
                                      << "Tab"
                                      << "\t";
        // T is also the first letter of Tab, so this row guards against the box completing a
        // single letter to the word.
        QTest::newRow("the letter T") << "type"
                                      << "T"
                                      << "T"
                                      << "T";
        QTest::newRow("a pipe") << "type"
                                << "|"
                                << "|"
                                << "|";
        // The comma is dropped as it is typed, so what is saved is the first character and not the
        // last.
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
        // The focus must land on the delimiter box. This checks the tab order and shows why a tab
        // character cannot be entered with that key.
        QTest::keyClick(d.edtFileTypeName, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), d.edtDelimiterChar);
        if (how == "down") {
            for (int i = 0; i < input.toInt(); ++i)
                QTest::keyClick(d.edtDelimiterChar, Qt::Key_Down);
        } else if (how == "paste") {
            // Pasting is the way to get a real tab character into the box, as the Tab key would
            // move the focus on.
            QGuiApplication::clipboard()->setText(input);
            QTest::keyClick(d.edtDelimiterChar, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(d.edtDelimiterChar, input);
        }
        // Checked before saving, so that a wrong text in the box is told apart from a wrong
        // character in the file.
        QCOMPARE(d.edtDelimiterChar->currentText(), shown);
        layOut(d, 2, {"a", "b"});
        QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].text, QString("W file successfully created"));
        QCOMPARE(TypeStore::readTypeDescription("W").delimiter, stored);

        // Opened again for editing, it shows as it was chosen.
        TfNewFileTypeDescriber again;
        QVERIFY(showAndWaitActive(again));
        // W is the only type in this environment, so nothing has to be picked from the list before
        // Edit.
        QTest::mouseClick(again.btnEditType, Qt::LeftButton);
        // The expected text comes from the stored character and not from what was typed: a type
        // entered as "tab" is shown as "Tab" when it is opened again.
        QCOMPARE(again.edtDelimiterChar->currentText(), stored == "\t"  ? QString("Tab")
                                                        : stored == " " ? QString("Space")
                                                                        : stored);
    }

    // prefix is what is typed over the default, an empty one meaning that the box is left alone;
    // stored is the prefix the description must then hold.
    void choicesAreSaved_data() {
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<bool>("header");
        QTest::addColumn<bool>("comments");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("blankLinesAreRecords");
        QTest::addColumn<int>("decimal");   // steps down the decimal mark's list
        QTest::addColumn<int>("thousands"); // and the thousands separator's
        QTest::newRow("none") << false << false << false << ""
                              << "" << true << 0 << 0;
        QTest::newRow("quoted") << true << false << false << ""
                                << "" << true << 0 << 0;
        QTest::newRow("header line") << false << true << false << ""
                                     << "" << true << 0 << 0;
        QTest::newRow("comments, # by default") << false << false << true << ""
                                                << "#" << true << 0 << 0;
        QTest::newRow("comments after //") << false << false << true << "//"
                                           << "//" << true << 0 << 0;
        // A prefix typed before the comments box is cleared must not reach the file, so ";" is
        // typed and an empty prefix expected.
        QTest::newRow("prefix typed, then comments left off") << true << true << false << ";"
                                                              << "" << true << 0 << 0;
        QTest::newRow("blank lines left out") << false << false << false << ""
                                              << "" << false << 0 << 0;
        QTest::newRow("decimal comma, point groups") << false << true << false << ""
                                                     << "" << true << 1 << 1;
        // Four steps down from the first entry reach the apostrophe; the decimal mark stays at its
        // first entry.
        QTest::newRow("apostrophe groups, blank lines left out") << false << false << true << ""
                                                                 << "#" << false << 0 << 4;
        QTest::newRow("decimal comma, space groups") << false << false << false << ""
                                                     << "" << true << 1 << 3;
    }
    void choicesAreSaved() {
        QFETCH(bool, quoted);
        QFETCH(bool, header);
        QFETCH(bool, comments);
        QFETCH(QString, prefix);
        QFETCH(QString, stored);
        QFETCH(bool, blankLinesAreRecords);
        QFETCH(int, decimal);
        QFETCH(int, thousands);
        TestEnvironment env;
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        nameAndDelimiter(d, "Opts");
        if (quoted)
            QTest::mouseClick(d.chkQuoted, Qt::LeftButton);
        if (header)
            QTest::mouseClick(d.chkHeaderLine, Qt::LeftButton);
        // The box is ticked in every row, even those without comments, so that the "#" default and
        // the enabling of the prefix box are checked each time. Rows without comments clear it
        // again below.
        QTest::mouseClick(d.chkComments, Qt::LeftButton);
        QCOMPARE(d.edtCommentPrefix->text(), QString("#"));
        QVERIFY(d.edtCommentPrefix->isEnabled());
        if (!prefix.isEmpty()) {
            // Selecting the text makes the keys replace the default; otherwise "//" would be added
            // to the "#" already there.
            d.edtCommentPrefix->selectAll();
            QTest::keyClicks(d.edtCommentPrefix, prefix);
        }
        if (!comments) {
            QTest::mouseClick(d.chkComments, Qt::LeftButton);
            QVERIFY(!d.edtCommentPrefix->isEnabled());
        }
        // This box starts ticked, unlike the others, so it is clicked only when blank lines are to
        // be left out.
        if (!blankLinesAreRecords)
            QTest::mouseClick(d.chkBlankLines, Qt::LeftButton);
        // The type of the list's elements is deduced from the first entry, so std::pair has to be
        // named there; the second can then be plain braces.
        for (const auto& [box, steps] :
             {std::pair(d.cmbxDecimal, decimal), {d.cmbxThousands, thousands}}) {
            box->setFocus();
            for (int k = 0; k < steps; ++k)
                QTest::keyClick(box, Qt::Key_Down);
        }
        layOut(d, 1, {"x"});
        QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
        QCOMPARE(env.messages.size(), 1);
        // The expected value starts from a plain one-column comma type, and each choice is set on
        // it. Comparing the whole description also catches a choice that changed some other field.
        TypeStore::TypeDescription expected = TypeStore::TypeDescription::of(1, ",");
        expected.quoted = quoted;
        expected.headerLine = header;
        expected.commentPrefix = stored;
        expected.blankLinesAreRecords = blankLinesAreRecords;
        // The steps are cast straight to the enums, so the entries of both lists must stay in the
        // order of the enum values: one step down must be DecimalSeparator(1).
        expected.numbers = {DecimalSeparator(decimal), ThousandsSeparator(thousands)};
        QVERIFY(TypeStore::readTypeDescription("Opts") == expected);

        // Opened again for editing, the type shows its choices.
        TfNewFileTypeDescriber again;
        QVERIFY(showAndWaitActive(again));
        again.cmbxListedTypes->setCurrentIndex(again.cmbxListedTypes->findText("Opts"));
        QTest::mouseClick(again.btnEditType, Qt::LeftButton);
        // Indexes are compared with the steps taken, so this also fails if a saved mark comes back
        // at another place in its list.
        QCOMPARE(again.chkBlankLines->isChecked(), blankLinesAreRecords);
        QCOMPARE(again.cmbxDecimal->currentIndex(), decimal);
        QCOMPARE(again.cmbxThousands->currentIndex(), thousands);
    }

    // The lines a type leaves out at either end and its header's lines, which
    // no box offers, are saved as they were when the type is edited.
    void editingKeepsTheLinesLeftOut() {
        TestEnvironment env;
        env.writeTypeList("Prices\r\n");
        // The comment prefix makes the comments box start ticked, and element 2 has no caption
        // yet; the test changes both. SkipLines, HeaderLines and FooterLines are what the edit
        // must not lose.
        env.writeDescription("Prices", "[General]\r\nNumCols=2\r\nDelimiter=;\r\nHeaderLine=1\r\n"
                                       "SkipLines=2\r\nHeaderLines=3\r\nFooterLines=1\r\n"
                                       "CommentPrefix=#\r\n[ColNames]\r\nElCaption1=Item\r\n");
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        d.cmbxListedTypes->setCurrentIndex(d.cmbxListedTypes->findText("Prices"));
        QTest::mouseClick(d.btnEditType, Qt::LeftButton);
        // One click clears the box, so the expected description below leaves its comment prefix at
        // the default.
        QTest::mouseClick(d.chkComments, Qt::LeftButton);
        typeInto(d.edtElement[1], "Price");
        QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
        TypeStore::TypeDescription expected = TypeStore::TypeDescription::of(2, ";");
        expected.headerLine = true;
        expected.skipLines = 2;
        expected.headerLines = 3;
        expected.footerLines = 1;
        QCOMPARE(TypeStore::readTypeDescription("Prices"), expected);
        // Item was not touched in the window and must survive next to the new caption.
        QCOMPARE(TypeStore::readCaptions("Prices", 2), QStringList({"Item", "Price"}));
    }

    // "Lines & Quotes..." shows the lines and quotes of the type being edited
    // and changes them; Cancel changes nothing; the header's lines wait for a
    // header.
    void linesAroundTheTableAreChangedInTheirWindow() {
        TestEnvironment env;
        env.writeTypeList("Prices\r\n");
        env.writeDescription("Prices", "[General]\r\nNumCols=2\r\nDelimiter=;\r\nHeaderLine=1\r\n"
                                       "SkipLines=2\r\nHeaderLines=3\r\nFooterLines=1\r\n"
                                       "Quoted=1\r\nQuoteChar='\r\n");
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        d.cmbxListedTypes->setCurrentIndex(d.cmbxListedTypes->findText("Prices"));
        QTest::mouseClick(d.btnEditType, Qt::LeftButton);
        // The hook outlives this test while the lambdas refer to its local variables. The guard
        // clears it on every way out, including the early return of a failed QCOMPARE, so that no
        // later dialog calls into variables that are gone.
        const auto reset = qScopeGuard([] { LinesAndQuotesDialog::hook = nullptr; });

        QList<int> shown;
        bool headerOn = false;
        char quote = 0;
        // The hook stands in for the user: it reads and changes the dialog's boxes, and its return
        // value says how the dialog ends, false for Cancel and true for accepting.
        LinesAndQuotesDialog::hook = [&](LinesAndQuotesDialog& dialog) {
            shown = {dialog.skipLinesBox()->value(), dialog.headerLinesBox()->value(),
                     dialog.footerLinesBox()->value()};
            headerOn = dialog.headerLinesBox()->isEnabled();
            // The 9 must vanish with the Cancel; the next opening is expected to show 2 again.
            dialog.skipLinesBox()->setValue(9);
            return false;
        };
        QTest::mouseClick(d.btnLinesAndQuotes, Qt::LeftButton);
        // The order is skipped lines, header lines, footer lines, as set by SkipLines=2,
        // HeaderLines=3 and FooterLines=1.
        QCOMPARE(shown, QList<int>({2, 3, 1}));
        QVERIFY(headerOn);

        LinesAndQuotesDialog::hook = [&](LinesAndQuotesDialog& dialog) {
            shown = {dialog.skipLinesBox()->value(), dialog.headerLinesBox()->value(),
                     dialog.footerLinesBox()->value()};
            headerOn = dialog.headerLinesBox()->isEnabled();
            // A disabled quote box gives 0, so the single comparison with the apostrophe below
            // checks both that the box is enabled and what it holds.
            quote =
                dialog.quoteBox()->isEnabled() ? char(dialog.quoteBox()->currentData().toInt()) : 0;
            // Skipped lines go from 2 to 1 and footer lines from 1 to 0, while header lines are
            // not touched, so the saved description must mix new values with a kept one.
            dialog.skipLinesBox()->setValue(1);
            dialog.footerLinesBox()->setValue(0);
            // Entry 1 of the escape list is the backslash expected in the saved quoting.
            dialog.escapeBox()->setCurrentIndex(1);
            return true;
        };
        // Clears the header choice before the dialog opens, which must disable the header's lines
        // there but not reset them.
        QTest::mouseClick(d.chkHeaderLine, Qt::LeftButton);
        QTest::mouseClick(d.btnLinesAndQuotes, Qt::LeftButton);
        // Still 2 after the cancelled 9, and still 3 header lines although the header is off.
        QCOMPARE(shown, QList<int>({2, 3, 1}));
        QVERIFY(!headerOn);
        QCOMPARE(quote, '\'');
        // With the header on again, the 3 header lines kept meanwhile are saved with it.
        QTest::mouseClick(d.chkHeaderLine, Qt::LeftButton);
        QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);

        // footerLines is not set here, because the 0 entered in the dialog equals the default.
        TypeStore::TypeDescription expected = TypeStore::TypeDescription::of(2, ";");
        expected.headerLine = true;
        expected.skipLines = 1;
        expected.headerLines = 3;
        expected.quoted = true;
        expected.quoting = {'\'', '\\'};
        QCOMPARE(TypeStore::readTypeDescription("Prices"), expected);
    }

    void describesFromASampleFile_data() {
        // file and bytes make the sample; the columns from name to captions say what the window
        // must show after reading it. A message that is not empty means that the sample is
        // refused.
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
        // The comma inside "Acme, Inc" is part of a quoted value, so the count is 2 and not 3, and
        // the first line supplies the captions.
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
        // Three lines of 30 numbers, each line * 100 + f: the last line runs from 200 to 229. With
        // numbers in every line, none of them looks like a header.
        QByteArray wide;
        for (int line = 0; line < 3; ++line) {
            for (int f = 0; f < 30; ++f)
                wide += (f ? ";" : "") + QByteArray::number(line * 100 + f);
            wide += "\n";
        }
        // The hyphen is left out of the name, so wide-1.txt becomes wide1. All 30 fields are
        // counted although there are fewer boxes than that.
        QTest::newRow("more fields than boxes")
            << "wide-1.txt" << wide << "wide1"
            << ";" << false << false << "" << 30 << QStringList{} << "";
        // Two line ends hold no record; the refused sample must leave the name, the delimiter and
        // the count empty.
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
        // The path is queued before the click, because the button asks for a file at once and
        // takes its answer from this list.
        env.openAnswers << env.writeFile(file, bytes);
        QTest::mouseClick(d.btnDescribeFromSample, Qt::LeftButton);
        // An empty list shows that the button did ask for the file.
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
        // The count and the visible rows are checked apart: for 30 fields the count is 30, while
        // the rows stop at kMostElements.
        QCOMPARE(d.udNumElsPosition(), count);
        QCOMPARE(visibleRows(d), std::min(count, TfNewFileTypeDescriber::kMostElements));
        // value(k) gives an empty string past the end of the list, so the same loop also checks
        // that boxes without a caption stayed empty.
        for (int k = 0; k < TfNewFileTypeDescriber::kMostElements; ++k)
            QCOMPARE(d.edtElement[std::size_t(k)]->text(), captions.value(k));
        // The refused sample filled in neither a name nor a delimiter, so there is nothing to
        // save.
        if (count == 0)
            return;
        // What was filled in can be saved as it stands.
        QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
        QCOMPARE(env.messages.last().text, QString("%1 file successfully created").arg(name));
        // The full count is stored even where it exceeds the boxes: 30 for the wide sample.
        QCOMPARE(TypeStore::readTypeDescription(name).numberOfColumns, count);
    }

    // Three samples are tried in one window, and each step starts from what the one before left.
    // The name and captions typed at the start must last through all of them.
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
        // The file was never written, so reading it fails; the message must name it and the count
        // must stay at 2.
        QTest::mouseClick(d.btnDescribeFromSample, Qt::LeftButton);
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].kind, MessageKind::Error);
        QVERIFY2(env.messages[0].text.contains("missing.csv"), qPrintable(env.messages[0].text));
        QCOMPARE(d.udNumElsPosition(), 2);
        // Without a header the captions typed stay; a typed name stays.
        env.openAnswers << env.writeFile("data.csv", "1;2;3\n4;5;6\n");
        QTest::mouseClick(d.btnDescribeFromSample, Qt::LeftButton);
        QCOMPARE(d.edtFileTypeName->text(), QString("Mine"));
        // The count follows the sample, from 2 to 3. The third box is new and has no caption to
        // keep or to take over.
        QCOMPARE(d.udNumElsPosition(), 3);
        QCOMPARE(d.edtElement[0]->text(), QString("First"));
        QCOMPARE(d.edtElement[1]->text(), QString("Second"));
        QCOMPARE(d.edtElement[2]->text(), QString());
        // No delimiter was ever typed in this test, so the semicolon can only come from the
        // sample.
        QCOMPARE(d.edtDelimiterChar->currentText(), QString(";"));
    }
};

// The window needs a QApplication, which this macro creates. The moc file is included below
// because a class with Q_OBJECT is defined here in a source file and not in a header.
QTEST_MAIN(TestDescriberSave)
#include "tst_describersave.moc"
