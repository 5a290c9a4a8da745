/*
 * Composes, from counts, load notes and file states, the sentences shown beside the grid, and
 * joins the table of help lines into one text. The functions keep no state between calls: they
 * work from their arguments and constant text, apart from the default locale, whose digit grouping
 * the counts take. loadNotice gathers several findings into one text and calls delimiterName to
 * make a tab or a blank legible in it. The main window strings the other notices together itself,
 * so a notice is made of whole sentences with no blank at either end.
 */
#include "QuorvelConst.h"

#include "ui/DelimiterChoice.h"

#include <QLocale>
#include <QStringList>

namespace QuorvelConst {

namespace {
// One entry per line of the message, blank lines and indents included.
constexpr const char* kHelpLines[] = {
    "In order to use this utility, you must first \"tell\" it about",
    "the type of file[s] you want to view.",
    "",
    "It needs to know how many discrete/atomic values are contained",
    "on each line/row of your data and what the delimiting character",
    "is (commonly a comma or a semi-colon). To do this, follow these steps:",
    "",
    "1) Select the \"Describe a New File Type\" button. The \"Describe a New...\"",
    "   form will display.",
    "2) In the \"Name of Data File Type\" edit box, enter the name for",
    "   the file type you are describing (for example, it could be",
    "   something like \"Monthly Sales\" or \"Books_New Releases\").",
    "3) In the \"Enter the Delimiting Character\" edit box, enter the",
    "   character used in the file to separate data elements from one another.",
    "4) In the \"How Many Discrete Data Elements\" edit box, enter the",
    "   number of elements each row of the file type contains.",
    "   For example, if the \"Books_New Releases\" file contains pieces",
    "   of data for Author First Name, Author Last Name, ISBN, Title,",
    "   Publisher, Release Date, and Suggested List Price, the value",
    "   would be 7.",
    "5) Select the \"Create Layout\" button. This will make the appropriate",
    "   number of controls visible in the lower part of the form.",
    "6) Enter the values for your file type. For example, in the hypothetical",
    "   \"Books_New Releases\" file, you might enter \"Author FName\" in the",
    "   \"1. Name of Element\" edit box, \"Author LName\" in \"2. Name of Element\", etc.",
    "   You would then continue to add the appropriate names for each of the 7",
    "   data elements for that file.",
    "7) Once you finish adding all the information, select the \"Save Changes\"",
    "   button.",
    "",
    "At this point, you can close the \"Describe a New...\" form, returning to the",
    "main form. The \"Select Type of File to Open\" combo box will now contain the",
    "value you just entered (in the example above, \"Books_New Releases\").",
    "Once you select that from the combo box, the string grid at the bottom of the",
    "form will configure itself to hold the data from a \"Books_New Releases\" file.",
    "",
    "To populate the string grid with data from a \"Books\" text file, select the",
    "\"Open a Specific File\" button and navigate to a \"Books\" text file. When you",
    "open it, the contents of the file will display in the string grid.",
    "",
    "If you want to view the file itself (in its raw form), select the \"View Raw File\"",
    "button.",
    "",
    "How a file is split: the description named after the data file (its name up to",
    "the first dot, or the whole name when it has none, so \"books.csv\" uses \"Books\"",
    "and \"passwd\" uses \"passwd\") gives the delimiter and the other choices; when",
    "there is no such description, the type you selected does. A cell for a field a",
    "line does not have is left empty.",
    "",
    "To describe a type from a data file you have, select \"Describe from a Sample",
    "File...\" in the \"Describe a New...\" form and choose the file: the form fills in",
    "the delimiter, whether fields are quoted, comment lines, the number of elements",
    "and, when the first line is a header, the element names. Check them and save.",
    "",
    "The delimiter box takes one character; for files split at tabs or blanks, pick",
    "\"Tab\" or \"Space\" from its list (or type the word). \"Fields may be in",
    "quotes\" lets a field hold the delimiter or a line break between quotes; \"First",
    "line holds captions\" and \"Comment lines start with\" keep those lines out of",
    "the grid. \"Lines & Quotes...\" sets the lines left out before and after the",
    "table, the header's lines, the quote character and how quotes are escaped.",
    "With \"Blank lines are records\" off, blank lines are left out as well.",
    "\"Decimal mark\" and \"Thousands separator\" say how the type writes its",
    "numbers (12,5 or 1.234,5, say), so that a column of them sorts by value.",
    "",
    "To change or remove a type, pick it under \"Listed types\" in the form and select",
    "\"Edit Type\" or \"Delete Type\". A name already listed, in any case, belongs to",
    "its type: a new type needs a name of its own. Esc or \"Close\" closes the form,",
    "asking first when element names were changed and not saved.",
    "",
    "OTHER WAYS TO OPEN A FILE",
    "",
    "Drop a file on the window, name it on the command line (quorvel [--type NAME]",
    "FILE), or open it from a file manager. It opens under the type its name names",
    "(\"books.csv\" under \"Books\"); a file that no type names opens under a type",
    "guessed from its first lines, shown as \"(guessed)\" in the type box.",
    "\"Describe a New File Type\" then opens the form filled with the guess, to save it.",
    "The button beside \"Open a Specific File\", or Ctrl+R, drops down the eight files",
    "opened last; a digit picks one.",
    "",
    "KEYS",
    "",
    "Ctrl+C: copy the selected cells as tab-separated rows.",
    "Ctrl+Shift+C: copy them with the column captions as a first row.",
    "Ctrl+E: export the rows shown to a file (\"Export Shown Rows...\").",
    "Ctrl+A: select every cell. Click a row number, Shift+click another: whole rows.",
    "Ctrl+F: open the find bar. Enter, F3 / Shift+F3: the next / previous match.",
    "Esc: close the find bar or the filter bar.",
    "Ctrl+Shift+F: open the filter bar: only the rows whose cell holds a text.",
    "Ctrl+Shift+S: sort by the current cell's column, as a click on its caption does:",
    "ascending, again descending, a third time back to the file's order.",
    "Shift+click a caption, Ctrl+Alt+S: add the column as the sort's next key (then",
    "descending, then no key); each caption shows its place, as 1\u25B2 2\u25BC.",
    "Ctrl+I: the column profile beside the grid, on the current column.",
    "Ctrl+G: go to a row by its number.",
    "Ctrl+plus, Ctrl+minus, Ctrl+wheel: larger or smaller text; Ctrl+0: designed size.",
    "Ctrl+R: the recent files. F5: read the file shown again once it has changed.",
    "Up, Down or the wheel in the type box: the previous or next type; the file shown",
    "is split again under it.",
    "Tab: move between the controls; the grid has the focus once a file is open.",
    "Right-click the grid, or press the menu key, for its menu.",
    "Right-click a column caption: hide columns (\"Hide Column\", \"Columns...\"),",
    "show them all, freeze the columns up to it while the others scroll sideways.",
    "Drag a caption to move its column; double-click a caption's edge to fit it.",
    "Copy, find, export and the profile take the columns as shown.",
    "",
    "SORTING, FILTERING AND EXPORTING",
    "",
    "A column whose cells are all numbers, written as the type says, sorts by value,",
    "any other as text in the order of the desktop's language; empty cells come last.",
    "The filter bar takes a",
    "text, a column or all, \"Match case\", \"Regular expression\" and \"Whole cell\";",
    "\"Filter by This Value\" in the grid's menu keeps the rows whose cell in the",
    "current column is exactly the current cell's text. \"Export Shown Rows...\"",
    "writes the rows as shown, as CSV, TSV, the type's own format or the original",
    "records. Long work shows its progress and can be cancelled.",
    "",
    "WHAT THE GRID SHOWS",
    "",
    "One row per record. A line break inside a quoted field shows as \u21b5; the cell's",
    "tooltip shows its lines. A text too long for its column ends in an ellipsis.",
    "Beside the record count the window says when records hold more fields than",
    "the type has columns, when no record holds the delimiter, and when the file",
    "changed on disk. A file that grows, such as a log, has its new records added.",
    "Large files are not read into memory: only where each record starts is kept.",
};
} // namespace

// A result of textOf that differs from the delimiter is a word and goes without quotes; one that
// equals it is the bare character. So a tab reads as Tab, while a semicolon is put in quotes,
// where it cannot pass for punctuation of the sentence around it.
QString delimiterName(const QString& delimiter) {
    const QString word = DelimiterChoice::textOf(delimiter);
    return word != delimiter ? word : QLatin1Char('"') + delimiter + QLatin1Char('"');
}

// The %d in kRowsFormat is not a marker that QString::arg knows, so it is replaced as plain text.
// The default locale writes the number: 32530 gives "32,530 Rows" in English and "32.530 Rows" in
// German. Zero gives "0 Rows", which tells an open but empty file from no file at all, for which
// the window says "No Records".
QString rowsText(std::size_t rows) {
    return QString::fromLatin1(kRowsFormat)
        .replace(QLatin1String("%d"), QLocale().toString(qulonglong(rows)));
}

// Tests each finding in a fixed order and collects one sentence for each that holds. Every arg
// call fills the lowest-numbered marker left, so the calls must follow the order of the numbers,
// and %L groups the digits as the locale does. With 3 wider records among 1200 and a type of 7
// columns, an English desktop reads "3 of 1,200 records have more fields than the type's 7
// columns."
QString loadNotice(const LoadNotes& notes, std::size_t records, int columns,
                   const QString& delimiter) {
    QStringList parts;
    if (notes.cutAtNul)
        parts << QStringLiteral("The text ends at a NUL byte; the rest of the file is not shown.");
    // These tests are separate rather than alternatives: a file that was both shortened and
    // written over during the read gets both sentences.
    if (notes.shrank)
        parts << QStringLiteral("The file became shorter while it was read.");
    if (notes.writtenOver)
        parts << QStringLiteral("The file was written over while it was read; read it again to "
                                "see what it holds now.");
    // A file of no records has no delimited ones either, and the caller passes an empty delimiter
    // when no type is in use; without the two guards both cases would be reported as a delimiter
    // not found. The sentence on wider records is an alternative to this one, so at most one of
    // them appears. With 40 records and a count of 0 the delimiter is reported; with a count of 1
    // the test moves on to the wider records.
    if (records > 0 && !delimiter.isEmpty() && notes.delimitedRecords == 0)
        parts << QStringLiteral("No record holds the delimiter %1.").arg(delimiterName(delimiter));
    else if (notes.widerRecords > 0)
        parts << QStringLiteral("%L1 of %L2 records have more fields than the type's %3 columns.")
                     .arg(notes.widerRecords)
                     .arg(records)
                     .arg(columns);
    // Stands outside the choice above, so it may follow either of those sentences or appear alone.
    if (notes.ordinaryQuotes > 0)
        parts << QStringLiteral("%L1 of %L2 records hold quotes that neither open nor close "
                                "quoted text; they are shown as they stand.")
                     .arg(notes.ordinaryQuotes)
                     .arg(records);
    // One blank goes between sentences and none at the ends. With no findings the result is empty,
    // and the window relies on that: a non-empty notice is shown as a warning.
    return parts.join(u' ');
}

// Speaks of records that are in the file but not among the rows shown, unlike unsortedNotice,
// whose records are shown at the end. The window asks for it only with a count above zero, since
// zero would still yield a full sentence.
QString leftOutNotice(std::size_t records) {
    return QStringLiteral("%L1 records written since the rows were sorted or filtered are not "
                          "among them; sort or filter again to take them in.")
        .arg(qulonglong(records));
}

// The same rule on zero holds here: the sentence is made whatever the count, so the caller tests
// it first. A count of 1500 is written as "1,500 records" in English.
QString unsortedNotice(std::size_t records) {
    return QStringLiteral("%L1 records were written after the rows were sorted: they stand at "
                          "the end, out of order, until the rows are sorted again.")
        .arg(qulonglong(records));
}

// Each kind of change gets one sentence. The first two say whose rows are on screen, because the
// name no longer leads to the file that was read; the others tell the user to read the file again.
QString outdatedNotice(FileChange change) {
    switch (change) {
    case FileChange::Replaced:
        return QStringLiteral("Another file now has this name; the rows shown are those of the "
                              "file that was read.");
    case FileChange::Gone:
        return QStringLiteral("No file has this name now; the rows shown are those of the file "
                              "that was read.");
    case FileChange::Grew:
        return QStringLiteral("The file has grown; read it again to see its new records.");
    // Takes every kind of change not named above, so a value added to FileChange gets this general
    // sentence until it has a case of its own.
    default:
        return QStringLiteral("The file has changed on disk; read it again to see what it holds "
                              "now.");
    }
}

// Each table entry becomes one line, and an empty entry a blank line, so the spacing of the help
// is decided in the table alone.
QString helpText() {
    QStringList lines;
    // The table holds characters beyond Latin-1, such as the sort arrows and the line break mark.
    // Read with fromLatin1, as the plain message texts are, each would fall apart into several
    // wrong characters.
    for (const char* line : kHelpLines)
        lines.append(QString::fromUtf8(line));
    // The break goes between lines only, so the text does not end with one.
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace QuorvelConst
