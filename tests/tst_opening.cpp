/*
 * Opens data files in the main window by a direct call, at start, by a drop, from the recent files
 * and through the open dialog, and checks the type, captions, rows, messages and stored settings
 * that result. A test makes its TestEnvironment before the window, because the window takes up the
 * type list and the remembered choices when it is constructed. The environment also collects the
 * messages that would be shown, which the tests compare afterwards. Openings at start, by a drop
 * or from the menu are waited for, as they may finish after the triggering call returns. Tests of
 * a restart make a second window over the same environment.
 */
#include "MainWindowDriver.h"
#include "MenuDriver.h"
#include "ModalWindow.h"
#include "NewFileTypeDescriberForm.h"
#include "platform/Settings.h"
#include "QuorvelMain.h"
#include "TestEnvironment.h"
#include "ui/GridModel.h"

#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>

using namespace MainWindowDriver;
using namespace MenuDriver;

namespace {

// Two described and listed types, a listed type without a description and a
// described type that is not listed.
void writeTypes(const TestEnvironment& env) {
    // The order of this list is the index in the type box: Books is 0, Sales 1 and Weather 2. The
    // tests that choose a type by number rely on it.
    env.writeTypeList("Books\r\nSales\r\nWeather\r\n");
    env.writeDescription("Books", "[General]\r\nNumCols=3\r\nDelimiter=;\r\n[ColNames]\r\n"
                                  "ElCaption1=Author\r\nElCaption2=Title\r\nElCaption3=Year\r\n");
    // Sales splits at a comma and Books at a semicolon, so a file shown under the wrong one of the
    // two has its first row split wrongly and the test notices.
    env.writeDescription("Sales", "[General]\r\nNumCols=2\r\nDelimiter=,\r\n[ColNames]\r\n"
                                  "ElCaption1=Item\r\nElCaption2=Amount\r\n");
    env.writeDescription("Notes", "[General]\r\nNumCols=1\r\n");
}

// Keeps the texts in the order shown and leaves out the kinds. Compared with a whole list, it also
// catches a message too many or too few.
QStringList messageTexts(const TestEnvironment& env) {
    QStringList out;
    for (const ShownMessage& m : env.messages)
        out << m.text;
    return out;
}

// The caller owns the result, since the drag events only point to it; the tests hold it in a
// unique_ptr that outlives the drag. A name with "://" is taken as an address as it stands, any
// other as a local path.
QMimeData* filesData(const QStringList& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << (path.contains("://") ? QUrl(path) : QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

// Drags data over the grid, as a file manager does, and drops it there when the
// window takes it. Whether the window took it.
bool dragAndDrop(TfQuorvel& w, QMimeData* data) {
    // The viewport is the widget that lies under the pointer at the middle of the grid, so the
    // events go there and not to the window.
    QWidget* target = w.strgrd->viewport();
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    // Qt makes drag and drop events unaccepted, so this is true only if a handler took the event.
    // A refused enter ends the attempt, because Qt delivers no drop after one.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

} // namespace

// Qt Test runs each private slot as a test, once for every row of the slot of the same name ending
// in _data. The environment and the window are local to the test function, so each row starts
// anew; the checks that compare the whole list of recent files depend on that.
class TestOpening : public QObject {
    Q_OBJECT

private slots:
    // A file named on the command line or dropped: the type given, otherwise the
    // one its base name names, otherwise none.
    void fileOpensUnderItsType_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("typeName"); // as given with --type
        QTest::addColumn<QString>("shownType");
        QTest::addColumn<QStringList>("firstRow");
        QTest::addColumn<QStringList>("messages");
        const QByteArray books = "Ann;Alpha;2001\r\nBob;Beta;2002\r\n";
        const QString noType = "No file type has been selected";
        QTest::newRow("named by its base name")
            << "books.csv" << books << ""
            << "Books" << QStringList{"Ann", "Alpha", "2001"} << QStringList();
        QTest::newRow("base name in another case")
            << "BOOKS.CSV" << books << ""
            << "Books" << QStringList{"Ann", "Alpha", "2001"} << QStringList();
        // The base name ends at the first dot, giving "sales". Cut at the last dot it would be
        // "sales.2024", which names no type.
        QTest::newRow("base name up to the first dot")
            << "sales.2024.txt" << QByteArray("pen,3\r\n") << ""
            << "Sales" << QStringList{"pen", "3"} << QStringList();
        QTest::newRow("type given") << "export.csv" << QByteArray("pen,3\r\n") << "Sales"
                                    << "Sales" << QStringList{"pen", "3"} << QStringList();
        // Blanks around the given name and its case are ignored, but the type is shown as it is
        // spelt in the list.
        QTest::newRow("type given in another case and with a blank")
            << "export.csv" << QByteArray("pen,3\r\n") << " sales "
            << "Sales" << QStringList{"pen", "3"} << QStringList();
        // An unknown type is reported and then passed over: the file still opens, and "books"
        // leads to Books as if no type had been given.
        QTest::newRow("unknown type given: the base name's")
            << "books.csv" << books << "Nope"
            << "Books" << QStringList{"Ann", "Alpha", "2001"}
            << QStringList{"There is no file type named \"Nope\"."};
        // A file that no listed type names opens under a type guessed from it.
        QTest::newRow("no type named: guessed")
            << "export.csv" << QByteArray("pen;3\r\nink;4\r\n") << ""
            << "export" << QStringList{"pen", "3"} << QStringList();
        // The name shown is the file's own "notes", not "Notes" as the description is spelt, since
        // no entry of the list supplies it.
        QTest::newRow("described but not listed: its description splits")
            << "notes.txt" << QByteArray("x,y\r\n") << ""
            << "notes" << QStringList{"x", "y"} << QStringList();
        // An entry in the list is not enough to open a file under it: without a description the
        // separator, here a bar, is worked out from the contents.
        QTest::newRow("listed but not described: guessed")
            << "Weather.txt" << QByteArray("a|b\r\n") << ""
            << "Weather" << QStringList{"a", "b"} << QStringList();
        QTest::newRow("no dot in the name: the whole name")
            << "books" << books << ""
            << "Books" << QStringList{"Ann", "Alpha", "2001"} << QStringList();
    }
    void fileOpensUnderItsType() {
        QFETCH(QString, file);
        QFETCH(QByteArray, contents);
        QFETCH(QString, typeName);
        QFETCH(QString, shownType);
        QFETCH(QStringList, firstRow);
        QFETCH(QStringList, messages);
        TestEnvironment env;
        writeTypes(env);
        // The file goes into a folder of its own, so that the check of the last folder at the end
        // can tell it from the environment's root.
        const QString path = env.writeFile("data/" + file, contents);
        TfQuorvel w;
        // Whatever was chosen before gives way.
        QVERIFY(chooseType(w, 0));
        w.openFileFrom(path, typeName);
        QCOMPARE(messageTexts(env), messages);
        QCOMPARE(w.FileTypeName, shownType);
        // A guessed type is no entry of the box, so the index is below 0 while the text still
        // shows its name. The suffix in the box and the notice have to appear together or not at
        // all, and the same flag checks both.
        const bool guessed = w.cmbxFileType->currentIndex() < 0;
        QCOMPARE(w.cmbxFileType->currentText(), guessed ? shownType + " (guessed)" : shownType);
        QCOMPARE(w.lblNotice->text().startsWith("The type was guessed from the file"), guessed);
        QCOMPARE(w.btnOpenFile->isEnabled(), !shownType.isEmpty());
        QCOMPARE(w.dataFilePath(), path);
        QCOMPARE(w.lblFileOrigin->text(), path);
        QCOMPARE(row(w, 0), firstRow);
        QVERIFY(w.btnViewRawFile->isEnabled());
        if (shownType.isEmpty())
            QCOMPARE(captions(w), QStringList(7, QString()));
        // The recent entry holds the type the file was shown under, not the name passed in: "
        // sales " is stored as "Sales", and the unknown "Nope" as "Books".
        const QList<Settings::RecentFile> recent{{path, shownType}};
        QCOMPARE(Settings::recentFiles(), recent);
        QCOMPARE(Settings::lastFolder(), env.filePath("data"));
    }

    // A guessed type is saved through the describer, which starts filled with it;
    // the file is then shown under the saved type, and so when opened again,
    // whatever the name box made of the file's name.
    void guessedTypeIsSavedThroughTheDescriber_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("typed"); // "" = the suggestion kept
        QTest::addColumn<QString>("saved");
        QTest::addColumn<bool>("foundAgain");
        QTest::newRow("the file's name") << "export.csv"
                                         << "export"
                                         << ""
                                         << "export" << true;
        // The hyphen is dropped from the suggestion, yet the file is expected to find its type
        // again. So the search for a type has to match sales-2024 with the saved name sales2024.
        QTest::newRow("a name the box cannot hold") << "sales-2024.csv"
                                                    << "sales2024"
                                                    << ""
                                                    << "sales2024" << true;
        // Nothing in the file's name leads to Stock, so a new window guesses again and suggests
        // the same name as the first time.
        QTest::newRow("another name typed") << "sales-2024.csv"
                                            << "sales2024"
                                            << "Stock"
                                            << "Stock" << false;
    }
    void guessedTypeIsSavedThroughTheDescriber() {
        QFETCH(QString, file);
        QFETCH(QString, suggested);
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QFETCH(bool, foundAgain);
        TestEnvironment env;
        writeTypes(env);
        // The first line is guessed to be a header: it becomes the captions, and the record
        // "pen;3" is row 0.
        const QString path = env.writeFile("data/" + file, "Item;Count\r\npen;3\r\n");
        TfQuorvel w;
        w.openFileFrom(path, QString());
        QCOMPARE(w.cmbxFileType->currentText(), suggested + " (guessed)");
        QCOMPARE(captions(w), QStringList({"Item", "Count"}));
        bool filled = false;
        // The click does not return until the describer is closed, so the second function does its
        // work while the dialog is open and ends by pressing the save button. It only notes
        // whether the fields were filled: a QVERIFY there would leave just the function, before
        // the save, with the dialog still open.
        whileModalOpen<TfNewFileTypeDescriber>(
            [&] { w.btnCreateNewFileType->click(); },
            [&](TfNewFileTypeDescriber& d) {
                filled = d.edtFileTypeName->text() == suggested &&
                         d.edtElement[0]->text() == "Item" && d.edtElement[1]->text() == "Count";
                if (!typed.isEmpty())
                    d.edtFileTypeName->setText(typed);
                QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
            });
        QVERIFY(filled);
        // Reads the saved description back from the store, so the separator and the header line
        // are checked apart from what the window shows.
        QCOMPARE(TypeStore::readTypeDescription(saved).delimiter, QString(";"));
        QVERIFY(TypeStore::readTypeDescription(saved).headerLine);
        QCOMPARE(w.cmbxFileType->currentText(), saved);
        QCOMPARE(w.FileTypeName, saved);
        // The window that made the guess shows the file under the saved type by itself; the test
        // does not open it again.
        QCOMPARE(row(w, 0), QStringList({"pen", "3"}));
        QVERIFY(w.lblNotice->text().isEmpty());

        // A second window has only the saved list and description to go by, which shows whether
        // the file's name leads back to the type.
        TfQuorvel again;
        again.openFileFrom(path, QString());
        QCOMPARE(again.cmbxFileType->currentText(), foundAgain ? saved : suggested + " (guessed)");
    }

    // Open while a guessed type is shown: the new file is guessed afresh, or
    // shown under the listed type its name names.
    void openAfterAGuessGuessesAfresh_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("shownType");
        QTest::addColumn<QList<QStringList>>("shown"); // the captions, then the first row
        QTest::newRow("another guess")
            << "oui.csv" << QByteArray("Registry,Assignment,Name\nMA-L,002272,Nokia\n")
            << "oui (guessed)"
            << QList<QStringList>{{"Registry", "Assignment", "Name"}, {"MA-L", "002272", "Nokia"}};
        // The name leads to the listed Sales, so the suffix and the notice of the earlier guess
        // have to be gone, and the captions come from the description.
        QTest::newRow("a listed type") << "sales.csv" << QByteArray("pen,3\r\n") << "Sales"
                                       << QList<QStringList>{{"Item", "Amount"}, {"pen", "3"}};
    }
    void openAfterAGuessGuessesAfresh() {
        QFETCH(QString, file);
        QFETCH(QByteArray, contents);
        QFETCH(QString, shownType);
        QFETCH(QList<QStringList>, shown);
        TestEnvironment env;
        writeTypes(env);
        // The first file is split at tabs. If its guess were kept for the second one, the comma
        // lines of oui.csv would stay in one piece and the captions would not match.
        const QString zone =
            env.writeFile("data/zone.tab", "#codes\nAD\t+4230+00131\tEurope/"
                                           "Andorra\nAE\t+2518+05518\tAsia/Dubai\n");
        TfQuorvel w;
        w.openFileFrom(zone, QString());
        QCOMPARE(w.cmbxFileType->currentText(), QString("zone (guessed)"));
        openFile(w, env, env.writeFile("data/" + file, contents));
        QCOMPARE(w.cmbxFileType->currentText(), shownType);
        QCOMPARE(QList<QStringList>({captions(w), row(w, 0)}), shown);
        QCOMPARE(w.lblNotice->text().startsWith("The type was guessed from the file"),
                 shownType.endsWith("(guessed)"));
        QVERIFY(env.messages.isEmpty());
    }

    // A file that cannot be read: the usual message, and the window stays.
    void unreadableFileAtStartLeavesTheWindowOpen_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << "gone.csv";
        QTest::newRow("a folder") << "folder.csv";
    }
    void unreadableFileAtStartLeavesTheWindowOpen() {
        QFETCH(QString, name);
        TestEnvironment env;
        writeTypes(env);
        // The folder exists but cannot be read as a file, so it passes a mere test for existence.
        // It is made in both rows and used only in the second.
        QDir(env.workDir()).mkdir("folder.csv");
        TfQuorvel w;
        w.show();
        w.openAtStart(env.filePath(name), "Sales");
        // The opening may run after openAtStart has returned, so the test lets events pass until a
        // message arrives.
        QVERIFY(QTest::qWaitFor([&env] { return !env.messages.isEmpty(); }));
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].kind, MessageKind::Error);
        QVERIFY2(env.messages[0].text.contains(name), qPrintable(env.messages[0].text));
        QVERIFY(w.isVisible());
        QCOMPARE(w.gridModel()->file(), nullptr);
        // A file that failed to open must not enter the recent files, even though a valid type was
        // given with it.
        QVERIFY(Settings::recentFiles().isEmpty());
    }

    void nothingOpensAtStartWithoutAFile() {
        TestEnvironment env;
        writeTypes(env);
        TfQuorvel w;
        w.show();
        w.openAtStart(QString(), "Sales");
        // Gives an opening that was put off the time to run; without the wait the checks below
        // could pass too early.
        QTest::qWait(50);
        QVERIFY(env.messages.isEmpty());
        // The type given is not chosen on its own when there is no file to open with it.
        QCOMPARE(w.cmbxFileType->currentIndex(), -1);
    }

    void droppedFilesOpenTheFirst_data() {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("one file") << QStringList{"books.csv"} << true << QStringList();
        // The message counts every file dropped but names only the one that opens.
        QTest::newRow("three files")
            << QStringList{"books.csv", "sales.csv", "other.txt"} << true
            << QStringList{"3 files were dropped; only the first, books.csv, is opened."};
        // The address comes first but is passed over. One file remains, so there is no message
        // about several.
        QTest::newRow("a web address and a file")
            << QStringList{"https://example.org/a.csv", "books.csv"} << true << QStringList();
        QTest::newRow("web addresses only")
            << QStringList{"https://example.org/a.csv"} << false << QStringList();
    }
    void droppedFilesOpenTheFirst() {
        QFETCH(QStringList, dropped);
        QFETCH(bool, taken);
        QFETCH(QStringList, messages);
        TestEnvironment env;
        writeTypes(env);
        const QString books = env.writeFile("books.csv", "Ann;Alpha;2001\r\n");
        // The other files are there and readable as well, so opening only the first is a choice
        // and not the result of a missing file.
        env.writeFile("sales.csv", "pen,3\r\n");
        env.writeFile("other.txt", "x\r\n");
        QStringList paths;
        for (const QString& name : dropped)
            paths << (name.contains("://") ? name : env.filePath(name));
        TfQuorvel w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const std::unique_ptr<QMimeData> data(filesData(paths));
        QCOMPARE(dragAndDrop(w, data.get()), taken);
        // A refused drop must also have no late effect, so some time passes before the grid is
        // checked.
        if (!taken) {
            QTest::qWait(50);
            QCOMPARE(w.gridModel()->file(), nullptr);
            return;
        }
        // The drop is answered before the file is loaded, or may be, so the test waits for the
        // grid to have a file.
        QVERIFY(QTest::qWaitFor([&w] { return w.gridModel()->file() != nullptr; }));
        QCOMPARE(messageTexts(env), messages);
        QCOMPARE(w.dataFilePath(), books);
        QCOMPARE(w.FileTypeName, QString("Books"));
        QCOMPARE(row(w, 0), QStringList({"Ann", "Alpha", "2001"}));
    }

    void nothingIsTakenWhileADialogIsOpen() {
        TestEnvironment env;
        writeTypes(env);
        const QString books = env.writeFile("books.csv", "Ann;Alpha;2001\r\n");
        TfQuorvel w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const std::unique_ptr<QMimeData> data(filesData({books}));
        // Starts as true, so the test fails if the function that tries the drop is never run.
        bool taken = true;
        // Made after the window and so destroyed before it. In the other order the window would
        // delete its child, which lies on the stack.
        QDialog dialog(&w);
        whileModalOpen<QDialog>([&dialog] { dialog.exec(); },
                                [&](QDialog&) { taken = dragAndDrop(w, data.get()); });
        QVERIFY(!taken);
        QTest::qWait(50);
        QCOMPARE(w.gridModel()->file(), nullptr);
    }

    void textIsNotTakenForAFile() {
        TestEnvironment env;
        TfQuorvel w;
        // The text is the path of a file that exists, but the data holds no URL, and only URLs
        // count as dropped files.
        QMimeData data;
        data.setText(env.writeFile("books.csv", "x\r\n"));
        QVERIFY(!dragAndDrop(w, &data));
    }

    // Chosen through the keyboard: Ctrl+R drops the menu down, a digit picks.
    void recentFilesReopenUnderTheirType() {
        TestEnvironment env;
        writeTypes(env);
        const QString books = env.writeFile("books.csv", "Ann;Alpha;2001\r\n");
        // The ampersand in the name tests the menu texts: a single one would mark a shortcut
        // letter and vanish, so the menu has to double it. "export" names no listed type, so Sales
        // can come back only from the stored entry.
        const QString export_ = env.writeFile("export & more.csv", "pen,3\r\n");
        {
            // This window is gone before the next one is made, so the menu below can be filled
            // only from the stored settings.
            TfQuorvel w;
            w.openFileFrom(books);
            w.openFileFrom(export_, "Sales");
        }
        TfQuorvel w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const bool opened = whileMenuOpen(
            [&w] { QTest::keyClick(&w, Qt::Key_R, Qt::ControlModifier); },
            [&](QMenu& menu) {
                // The file opened last stands first, so the export file has the digit 1 and
                // books.csv the digit 2. The single ampersand before the digit makes it the key
                // that picks the entry.
                QCOMPARE(actionTexts(menu),
                         QStringList({"&1 " + QString(export_).replace("&", "&&"), "&2 " + books}));
                QTest::keyClick(&menu, Qt::Key_1);
            });
        QVERIFY(opened);
        QVERIFY(QTest::qWaitFor([&w] { return w.gridModel()->file() != nullptr; }));
        QVERIFY(env.messages.isEmpty());
        QCOMPARE(w.dataFilePath(), export_);
        QCOMPARE(w.FileTypeName, QString("Sales"));
        QCOMPARE(row(w, 0), QStringList({"pen", "3"}));
    }

    void goneRecentFileIsTakenOff() {
        TestEnvironment env;
        writeTypes(env);
        const QString books = env.writeFile("books.csv", "Ann;Alpha;2001\r\n");
        const QString sales = env.writeFile("sales.csv", "pen,3\r\n");
        Settings::addRecentFile({books, "Books"});
        Settings::addRecentFile({sales, "Sales"});
        // Removed only after it was stored, so the entry outlives its file, as when a file is
        // deleted between two runs.
        QVERIFY(QFile::remove(books));
        TfQuorvel w;
        w.openRecentFile(books, "Books");
        QCOMPARE(env.messages.size(), 1);
        // Shown as a warning, unlike the error for a missing file named at start, because the
        // entry is simply dropped.
        QCOMPARE(env.messages[0].kind, MessageKind::Warning);
        QCOMPARE(env.messages[0].text,
                 books + " is no longer there. It has been taken off the recent files.");
        QCOMPARE(w.gridModel()->file(), nullptr);
        // Only the entry of the missing file goes; the other keeps its path and type.
        const QList<Settings::RecentFile> left{{sales, "Sales"}};
        QCOMPARE(Settings::recentFiles(), left);
    }

    void emptyRecentFilesMenuSaysSo() {
        TestEnvironment env;
        TfQuorvel w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QStringList texts;
        bool enabled = true;
        // The entries are copied while the menu is open and compared once it has closed. The flag
        // starts as true, so the test passes only if a disabled entry was really found.
        QVERIFY(whileMenuOpen([&w] { QTest::mouseClick(w.btnRecentFiles, Qt::LeftButton); },
                              [&](QMenu& menu) {
                                  texts = actionTexts(menu);
                                  enabled = menu.actions().value(0)->isEnabled();
                              }));
        QCOMPARE(texts, QStringList{"No recent files"});
        QVERIFY(!enabled);
    }

    // After a restart the type chosen last is chosen again and the open dialog
    // starts in the folder of the file opened last.
    void restartRemembersTypeAndFolder() {
        TestEnvironment env;
        writeTypes(env);
        const QString file = env.writeFile("sub/export.csv", "pen,3\r\n");
        {
            TfQuorvel w;
            // Index 1 is Sales. The file opened next is called export.csv, so the remembered type
            // cannot come from its name.
            QVERIFY(chooseType(w, 1));
            openFile(w, env, file);
            QCOMPARE(w.dataFilePath(), file);
        }
        TfQuorvel w;
        QCOMPARE(w.cmbxFileType->currentIndex(), 1);
        QCOMPARE(w.FileTypeName, QString("Sales"));
        QCOMPARE(captions(w), QStringList({"Item", "Amount"}));
        QVERIFY(w.btnOpenFile->isEnabled());
        QString startedIn;
        // Stands in for the file dialog: it notes the folder the dialog is asked to start in and
        // returns an empty path, as a cancelled dialog does.
        DialogSeams::setOpenFileHandler([&startedIn](const QString& start) {
            startedIn = start;
            return QString();
        });
        QTest::mouseClick(w.btnOpenFile, Qt::LeftButton);
        QCOMPARE(startedIn, env.filePath("sub"));
    }

    void rememberedTypeNoLongerListedIsNotChosen() {
        TestEnvironment env;
        writeTypes(env);
        // Stored directly because Rain is not in the list, as if the type had been deleted since
        // the last run. The window then starts as with no choice at all, with opening disabled.
        Settings::setLastType("Rain");
        TfQuorvel w;
        QCOMPARE(w.cmbxFileType->currentIndex(), -1);
        QCOMPARE(w.FileTypeName, QString());
        QVERIFY(!w.btnOpenFile->isEnabled());
    }
};

// The tests make real widgets, so this main creates a full QApplication.
QTEST_MAIN(TestOpening)
#include "tst_opening.moc"
