// The type describer editing and deleting listed types, the guard on closing,
// failed writes, and the main window following the types. Laying out and
// saving a new type are in tst_describer and tst_describersave.

#include "DescriberDriver.h"
#include "platform/PlatformError.h"

#include <cerrno>

using namespace DescriberDriver;

// Drives the describer dialog, and in the last two tests the main window, with real mouse and key
// events, then compares widgets, files on disk and recorded messages. A test starts with a
// TestEnvironment, writes its type list and descriptions there before the window that reads them
// is made, and queues answers before the click that asks for them. Questions and errors end up in
// env.messages, which checks read by index, so some tests clear it between phases. Slots ending in
// _data supply the rows for the slot of the same name.
class TestDescriberEdit : public QObject {
    Q_OBJECT
private slots:
    // Loads Books, changes one caption and saves it under its own name in capitals, then tries to
    // save it over the other listed type.
    void editsAListedTypeInPlace() {
        TestEnvironment env;
        env.writeTypeList("Sales\r\nBooks\r\n");
        // ElCaption2 is left out on purpose: NumCols still gives three rows, and the second has to
        // load as an empty caption. No header setting is given either, so that box must come up
        // unchecked.
        env.writeDescription("Books", "[General]\r\nNumCols=3\r\nDelimiter=\"\t\"\r\nQuoted=1\r\n"
                                      "CommentPrefix=#\r\n[ColNames]\r\nElCaption1=Title\r\n"
                                      "ElCaption3=Year\r\n");
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        QCOMPARE(d.cmbxListedTypes->count(), 2);
        // The first entry, Sales, is current at the start, so one Down reaches Books. The combo
        // box needs the focus for the key to count as the user's.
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
        // Four captions are compared for three columns, so the one past the end has to be blank as
        // well.
        QCOMPARE(d.ElementsText().mid(0, 4), QStringList({"Title", "", "Year", ""}));
        // Loading a type sets the state that later changes are measured against; a freshly loaded
        // type has nothing unsaved.
        QVERIFY(d.ElementsUnchanged());

        // Create Layout and Save accept the type's own name, in any case.
        typeInto(d.edtElement[1], "Author");
        // Selecting the text first makes the typed name replace the loaded one instead of being
        // inserted into it.
        d.edtFileTypeName->selectAll();
        QTest::keyClicks(d.edtFileTypeName, "BOOKS");
        layOut(d, 3);
        QVERIFY(env.messages.isEmpty());
        QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].text, QString("BOOKS file successfully saved"));
        // The list keeps the spelling Books although BOOKS was typed, and gets no second entry.
        // The message and TouchedTypes use the name as typed.
        QCOMPARE(env.readFile(env.typeListFile()), QByteArray("Sales\r\nBooks\r\n"));
        QCOMPARE(TypeStore::readCaptions("Books", 3), QStringList({"Title", "Author", "Year"}));
        // The field shows the word Tab, but what is stored and read back is the tab character
        // itself.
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
        // The count goes from 1 to 2: the question was added and, after No, no message about a
        // save followed it.
        QCOMPARE(env.messages.size(), 2);
        QCOMPARE(env.messages[1].kind, MessageKind::Warning);
        QCOMPARE(env.messages[1].text,
                 QString("A file type named sales already exists. Replace it?"));
        // This test never writes a description for Sales, so a file under that name could only
        // come from the refused save.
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
    // Runs once per answer: No must leave the description byte for byte, Yes must replace its
    // contents while the listed name stays.
    void aNewTypeUnderAListedNameIsAsked() {
        QFETCH(MessageAnswer, answer);
        TestEnvironment env;
        env.writeTypeList("oui\r\n");
        env.writeDescription("oui", "[General]\r\nNumCols=4\r\n");
        // Read before the dialog exists, so the comparison after No is with what was on disk at
        // the start.
        const QByteArray before = env.readFile(env.descriptionFile("oui"));
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        nameAndDelimiter(d, "OUI");
        d.edtNumElements->setValue(1);
        // One column against the four in the old description, so the column count tells which of
        // the two is on disk.
        typeInto(d.edtElement[0], "x");
        env.answers << answer;
        QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
        QCOMPARE(env.messages[0].kind, MessageKind::Warning);
        QCOMPARE(env.messages[0].buttons, MessageButtons::YesNo);
        // Holds for both answers: even a confirmed replacement keeps the entry as oui and adds no
        // OUI beside it.
        QCOMPARE(env.readFile(env.typeListFile()), QByteArray("oui\r\n"));
        if (answer == MessageAnswer::No) {
            QCOMPARE(env.messages.size(), 1);
            // After No the user is put back in the name field, ready to choose another name.
            QCOMPARE(QApplication::focusWidget(), d.edtFileTypeName);
            QCOMPARE(env.readFile(env.descriptionFile("oui")), before);
        } else {
            // The question comes first, then the message about the save.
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
        // The queued path is what the sample button opens. The name first comes from the file
        // name, and the line Id,Name supplies the captions, so the type can be saved without
        // typing anything.
        env.openAnswers << env.writeFile("first.csv", "Id,Name\r\n1,Ann\r\n2,Bob\r\n");
        QTest::mouseClick(d.btnDescribeFromSample, Qt::LeftButton);
        QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
        QCOMPARE(TypeStore::readTypeDescription("first").numberOfColumns, 2);
        // Here every line holds only numbers, so none is taken as captions. The delimiter and the
        // column count, 3 instead of 2, differ from the first sample too.
        env.openAnswers << env.writeFile("second.txt", "1;2;3\n4;5;6\n");
        QTest::mouseClick(d.btnDescribeFromSample, Qt::LeftButton);
        QCOMPARE(d.edtFileTypeName->text(), QString("second"));
        // Blank captions also show that Id and Name were not carried over from the type saved
        // before.
        QCOMPARE(d.ElementsText().mid(0, 3), QStringList({"", "", ""}));
        QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
        // The word is created, not saved: the second sample is treated as a new type and not as an
        // edit of the first.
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
        // The dialog now holds three columns, so a 2 here shows that the description of first was
        // not overwritten.
        QCOMPARE(TypeStore::readTypeDescription("first").numberOfColumns, 2);
    }

    void editingAsksBeforeDroppingChanges_data() {
        QTest::addColumn<MessageAnswer>("answer");
        QTest::newRow("Yes") << MessageAnswer::Yes;
        QTest::newRow("No") << MessageAnswer::No;
    }
    // The dialog holds an unsaved layout with the caption Mine while the listed type has the
    // caption T, so the first caption tells which of them survived the question.
    void editingAsksBeforeDroppingChanges() {
        QFETCH(MessageAnswer, answer);
        TestEnvironment env;
        env.writeTypeList("Books\r\n");
        env.writeDescription("Books", "[General]\r\nNumCols=1\r\n[ColNames]\r\nElCaption1=T\r\n");
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        // The name is left empty, so any name found afterwards must have come from loading the
        // listed type.
        layOut(d, 2, {"Mine"});
        env.answers << answer;
        QTest::mouseClick(d.btnEditType, Qt::LeftButton);
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].text, QString("There are unsaved changes. Discard them?"));
        QCOMPARE(env.messages[0].buttons, MessageButtons::YesNo);
        // Yes replaces name and captions and leaves nothing unsaved; No keeps all of them, and the
        // layout still counts as changed.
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
    // Deletes the second of two types, then, in the Yes row, the one that is left.
    void deletesAListedTypeAfterAsking() {
        QFETCH(MessageAnswer, answer);
        TestEnvironment env;
        env.writeTypeList("Sales\r\nBooks\r\n");
        env.writeDescription("Books", "[General]\r\nNumCols=1\r\n");
        // Sales gets a description of its own so that the test can see that deleting Books leaves
        // it alone.
        env.writeDescription("Sales", "[General]\r\nNumCols=2\r\n");
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        // Choosing the second entry shows that the deletion goes by the current entry and not by
        // the first in the list.
        d.cmbxListedTypes->setCurrentIndex(1);
        env.answers << answer;
        QTest::mouseClick(d.btnDeleteType, Qt::LeftButton);
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].kind, MessageKind::Warning);
        QCOMPARE(env.messages[0].text, QString("Delete the file type Books and its description?"));
        QCOMPARE(env.messages[0].buttons, MessageButtons::YesNo);
        // Enter keeps the type: a deletion cannot be undone.
        QCOMPARE(env.messages[0].defaultAnswer, MessageAnswer::No);
        const bool deleted = answer == MessageAnswer::Yes;
        QCOMPARE(env.readFile(env.typeListFile()),
                 QByteArray(deleted ? "Sales\r\n" : "Sales\r\nBooks\r\n"));
        QCOMPARE(QFile::exists(env.descriptionFile("Books")), !deleted);
        QVERIFY(QFile::exists(env.descriptionFile("Sales")));
        QCOMPARE(d.cmbxListedTypes->count(), deleted ? 1 : 2);
        // The deleted name is reported as touched, which is also how an edited type is reported; a
        // refused deletion reports nothing.
        QCOMPARE(d.TouchedTypes(), deleted ? QStringList{"Books"} : QStringList{});
        // With nothing listed there is nothing to edit or delete.
        if (deleted) {
            // Nothing is chosen again here: after Books is gone, Sales has to be the current entry
            // for this click to delete it.
            env.answers << MessageAnswer::Yes;
            QTest::mouseClick(d.btnDeleteType, Qt::LeftButton);
            QCOMPARE(d.cmbxListedTypes->count(), 0);
            QVERIFY(!d.btnDeleteType->isEnabled());
            QVERIFY(!d.btnEditType->isEnabled());
            QCOMPARE(env.readFile(env.typeListFile()), QByteArray());
        }
    }

    // Seven cases, each closed in three ways, give 21 rows. The edit column is a keyword that
    // closeGuard turns into input, and empty means no further input.
    void closeGuard_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QList<MessageAnswer>>("answers");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("how");
        const QList<MessageAnswer> yes{MessageAnswer::Yes};
        const QList<MessageAnswer> no{MessageAnswer::No};
        // The close box, Esc and the Close button all go through the guard.
        for (const char* how : {"close box", "Esc", "Close button"}) {
            // Builds row names such as "untouched, Esc". The values streamed into a row must
            // follow the order in which the columns were added above.
            const auto row = [how](const char* name) -> QTestData& {
                return QTest::addRow("%s, %s", name, how);
            };
            // Where no question is expected, No is queued all the same: if the guard did ask, the
            // dialog would stay open and the row would fail.
            row("untouched") << "" << no << false << true << how;
            row("caption typed, Yes") << "caption" << yes << true << true << how;
            row("caption typed, No") << "caption" << no << true << false << how;
            // The guard compares captions with their starting contents, so typing and then erasing
            // leaves nothing to ask about.
            row("caption typed and erased") << "erased" << no << false << true << how;
            // Only captions count as unsaved work; name, delimiter and column count can change
            // without a question.
            row("name, delimiter, count only") << "others" << no << false << true << how;
            row("saved, then delimiter changed") << "saved+delimiter" << no << false << true << how;
            row("saved, then caption changed") << "saved+caption" << no << true << false << how;
        }
    }
    // Lays out two columns, saves them first where the row says so, makes the edit, then closes
    // and checks both the question and whether the dialog went away.
    void closeGuard() {
        QFETCH(QString, edit);
        QFETCH(QList<MessageAnswer>, answers);
        QFETCH(bool, asked);
        QFETCH(bool, closes);
        QFETCH(QString, how);
        TestEnvironment env;
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        layOut(d, 2);
        if (edit.startsWith("saved")) {
            nameAndDelimiter(d, "Saved", ";");
            typeInto(d.edtElement[0], "First");
            QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
            QCOMPARE(env.messages.size(), 1);
            // Drops the message about the save, so that the counts and indexes below concern the
            // closing alone.
            env.messages.clear();
        }
        if (edit == "caption" || edit == "saved+caption") {
            typeInto(d.edtElement[1], "Second");
        } else if (edit == "erased") {
            // Two characters are typed and two Backspaces sent, which brings the caption back to
            // empty.
            typeInto(d.edtElement[1], "ab");
            QTest::keyClick(d.edtElement[1], Qt::Key_Backspace);
            QTest::keyClick(d.edtElement[1], Qt::Key_Backspace);
        } else if (edit == "others" || edit == "saved+delimiter") {
            setDelimiterText(d, "|");
            typeInto(d.edtFileTypeName, "Other");
            setCount(d, 9);
        }
        // Editing must not raise any message by itself; what is counted later comes from closing.
        QVERIFY(env.messages.isEmpty());

        env.answers = answers;
        // Esc goes to a caption field, where a user would be typing, and must reach the dialog
        // from there. Only close() returns a result, so the other two ways are judged by
        // visibility below.
        if (how == "Esc")
            QTest::keyClick(d.edtElement[0], Qt::Key_Escape);
        else if (how == "Close button")
            QTest::mouseClick(d.btnClose, Qt::LeftButton);
        else
            QCOMPARE(d.close(), closes);
        QCOMPARE(d.isVisible(), !closes);
        QCOMPARE(env.messages.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(env.messages[0].kind, MessageKind::Information);
            QCOMPARE(env.messages[0].text, QString("There are unsaved changes. Close anyway?"));
            QCOMPARE(env.messages[0].buttons, MessageButtons::YesNo);
            QCOMPARE(env.messages[0].defaultAnswer,
                     MessageAnswer::Yes); // closing loses nothing saved
        }
        // The rows that stay open are those where Second was typed, and a refused close must not
        // lose it.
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
        // The saved captions are "ab" and an empty one. After the edit below they are "a" and "b",
        // which joined give the same "ab", so the guard has to compare caption by caption.
        layOut(d, 2, {"ab"});
        QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
        QCOMPARE(env.messages.size(), 1);
        env.messages.clear();

        // End puts the cursor behind the last letter, so that Backspace removes the b.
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
        // With noDirectory set, a plain file stands where the description directory should be;
        // otherwise a size limit makes the write itself fail. The caption length decides how much
        // there is to write.
        QTest::addColumn<bool>("noDirectory");
        QTest::addColumn<int>("captionLength");
        QTest::newRow("description directory cannot be made") << true << 5;
        QTest::newRow("disk full, long description") << false << 20000;
        QTest::newRow("disk full, short description") << false << 5;
    }
    // Whatever the cause of the failure, both files must be as before, one error is shown, and the
    // dialog still counts its captions as unsaved.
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
        // In the row without a directory the path leads through a plain file, so there is no
        // description to read either before or after the save.
        const QByteArray oldDescription = env.readFile(path);
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        nameAndDelimiter(d, "Books");
        layOut(d, 2, {"Title"});
        // This caption carries the length under test; the first one stays short in all rows.
        pasteInto(d.edtElement[1], QString(captionLength, 'a'));
        {
            // Room for the list, which is written first, not for the description.
            const FileSizeLimit full(noDirectory ? RLIM_INFINITY : 16);
            // The list with Books added is 14 bytes, Sales and Books at 7 each with their line
            // ends, and fits into 16; the description does not. Going over the limit is reported
            // as EFBIG, while a file in place of the directory gives ENOTDIR. The limit ends with
            // this block, before the checks.
            QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
        }
        QCOMPARE(env.readFile(path), oldDescription);
        // The list was written first, with Books in it, so finding Sales alone means the failed
        // save put the old list back.
        QCOMPARE(env.readFile("FileTypes.txt"), QByteArray("Sales\r\n"));
        // No temporary file may be left lying beside the list.
        QCOMPARE(QDir(env.workDir()).entryList(QDir::Files), QStringList{"FileTypes.txt"});
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].kind, MessageKind::Error);
        QCOMPARE(env.messages[0].caption, QString("Error"));
        // With the system's reason.
        QCOMPARE(env.messages[0].text, QString("Unable to write to %1. %2.")
                                           .arg(path, systemReason(noDirectory ? ENOTDIR : EFBIG)));
        // Nothing was saved, so closing still asks.
        env.answers << MessageAnswer::No;
        // A failed save must not reset the state the guard compares with, or these captions would
        // be lost without a question.
        QVERIFY(!d.close());
        QCOMPARE(env.messages.size(), 2);
        QCOMPARE(env.messages[1].text, QString("There are unsaved changes. Close anyway?"));
    }

    void failedTypeListWriteKeepsTheOldList_data() {
        QTest::addColumn<int>("entryLength");
        QTest::newRow("long list") << 20000;
        QTest::newRow("short list") << 300;
    }
    // The reverse of the failed description: here the description would fit and the list does not,
    // so the save has to stop before the description is written.
    void failedTypeListWriteKeepsTheOldList() {
        QFETCH(int, entryLength);
        TestEnvironment env;
        // In the short row the list is 7 + 300 + 2 = 309 bytes, already over the limit of 200
        // before the new name is added; in the long row it is 20009.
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
        // The name is listed before the description is written: a save that
        // cannot list it leaves no description that no list names.
        QCOMPARE(TypeStore::readCaptions("B", 1), QStringList{"?"});
        // Compared byte for byte, so a list cut off at the limit would be noticed.
        QCOMPARE(env.readFile(env.typeListFile()), oldList);
        // Hidden files are included, so neither a description for B nor a temporary file under a
        // hidden name can go unnoticed.
        QCOMPARE(QDir(env.descriptionDir()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"FileTypes.txt"}));
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].kind, MessageKind::Error);
        // Only the start of the text is fixed; the reason after it is left open, and the whole
        // text is printed if the check fails.
        QVERIFY2(env.messages[0].text.startsWith(
                     QString("Cannot create file \"%1\". ").arg(env.typeListFile())),
                 qPrintable(env.messages[0].text));
        // Nothing was saved: closing asks.
        env.answers << MessageAnswer::Yes;
        // Yes is the answer this time, so the dialog closes although nothing was saved.
        QVERIFY(d.close());
        QCOMPARE(env.messages.size(), 2);
        QCOMPARE(env.messages[1].text, QString("There are unsaved changes. Close anyway?"));
    }
    // Goes the whole way as a user would: creates a type from the main window, mostly by keyboard,
    // then chooses it there and opens a data file with it.
    void describedTypeCanBeChosenAndViewed() {
        TestEnvironment env;
        env.writeTypeList("Sales\r\n");
        env.writeDescription("Sales", "[General]\r\nNumCols=2\r\n[ColNames]\r\n"
                                      "ElCaption1=Region\r\nElCaption2=Total\r\n");
        // The first line has one field more than the new type has columns, and Emma has blanks
        // around it; both lines must still load.
        const QString data = env.writeFile("books.csv", "Dune;Herbert;1965\r\n Emma ;Austen\r\n");
        TfQuorvel w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(chooseType(w, 0));

        // A QPointer turns null when its object is destroyed, which lets the test see after the
        // click whether the dialog was freed.
        QPointer<TfNewFileTypeDescriber> shown;
        bool modal = false;
        // Has to be queued before the click: the click does not return while the modal dialog is
        // open, so this code runs from the dialog's own event loop.
        QTimer::singleShot(0, &w, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* found = qobject_cast<TfNewFileTypeDescriber*>(top);
                    found && found->isVisible())
                    shown = found;
            }
            // Without a visible dialog modal stays false, and the check after the click fails.
            if (!shown)
                return;
            TfNewFileTypeDescriber& d = *shown;
            // Whatever happens below, the dialog closes so that the test goes on.
            const auto closing = qScopeGuard([&] {
                env.answers.clear();
                d.close();
            });
            modal = QApplication::activeModalWidget() == &d;
            // A failed check in here returns from the lambda only. The guard above then closes the
            // dialog, so the click in the main window can return.
            QVERIFY(QTest::qWaitForWindowActive(&d));
            QCOMPARE(QApplication::focusWidget(), d.edtFileTypeName);
            // The exclamation mark must not get into the name: the type is saved and listed as
            // Books.
            typeKeys(d.edtFileTypeName, "Books!");
            QTest::keyClick(d.edtFileTypeName, Qt::Key_Tab);
            // From here keys go to whichever widget has the focus, so the tab order is tested too:
            // name, delimiter, then column count.
            QTest::keyClicks(QApplication::focusWidget(), ";");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // Two steps up give the two columns that the main window reports later.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
            QTest::mouseClick(d.btnCreateList, Qt::LeftButton);
            // Creating the layout must move the focus to the first caption, since the title is
            // typed without clicking there.
            QTest::keyClicks(QApplication::focusWidget(), "Title");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // The blanks around the caption are dropped on the way; the grid shows plain Author.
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
        // No entry is selected after the list is read again, although the box still shows the text
        // Sales.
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
        // The blanks around Emma in the file do not reach the cell.
        QCOMPARE(w.gridModel()->cell(1, 0), QString("Emma"));
        QCOMPARE(w.gridModel()->cell(1, 1), QString("Austen"));
        // Still the one message from saving the type: choosing it and opening the uneven file
        // added none.
        QCOMPARE(env.messages.size(), 1);
    }

    // The main window's list follows, and a type in use that was changed is read
    // again, one that was deleted is no longer chosen.
    void mainWindowFollowsEditedAndDeletedTypes_data() {
        QTest::addColumn<bool>("deleteIt");
        QTest::newRow("edited") << false;
        QTest::newRow("deleted") << true;
    }
    // Has a file open under Books, then edits or deletes that type in the dialog and checks what
    // the main window shows once the dialog is gone.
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
        // Set inside the callback, so the test cannot pass without the dialog having been opened.
        bool shown = false;
        // The first function opens the dialog and blocks until it closes; the second works on it
        // while it is open.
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
                    // Only the second caption is replaced, so Title must come through the edit
                    // unchanged.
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
            // With no type chosen there is nothing to split a file by, so opening one is not
            // offered.
            QVERIFY(!w.btnOpenFile->isEnabled());
        } else {
            QCOMPARE(w.FileTypeName, QString("Books"));
            QCOMPARE(w.gridModel()->caption(0), QString("Title"));
            // The window showed Author before, so Writer proves the description was read again
            // from disk.
            QCOMPARE(w.gridModel()->caption(1), QString("Writer"));
        }
        // The file is split again under the changed type; with the type gone, the
        // grid and every label about the file are cleared.
        QCOMPARE(w.gridModel()->cell(0, 0), deleteIt ? QString() : QString("Dune"));
        QCOMPARE(w.lblRecCount->text(), deleteIt ? QString("No Records") : QString("1 Rows"));
        // The path of the open file stays on show after an edit and goes away together with the
        // type.
        QCOMPARE(w.lblFileOrigin->text(), deleteIt ? QString() : data);
    }
};

QTEST_MAIN(TestDescriberEdit)
#include "tst_describeredit.moc"
