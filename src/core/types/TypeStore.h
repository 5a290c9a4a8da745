#pragma once

#include "core/rows/NumberFormat.h"
#include "core/split/Quoting.h"

#include <algorithm>
#include <optional>
#include <QList>
#include <QString>
#include <QStringList>
#include <span>

// The file type store: the type list "FileTypes.txt" and one INI description per
// type in the description directory.

namespace TypeStore {

inline constexpr char kTypeListFile[] = "FileTypes.txt";
inline constexpr int kDefaultNumCols = 5;
inline constexpr char kDefaultDelimiter[] = ",";
inline constexpr char kDefaultCaption[] = "?";
// The most columns a type gives the grid; a hand-edited "NumCols" beyond it is
// taken as this many.
inline constexpr int kMostColumns = 4096;
// The most lines a type may skip at either end or take as its header.
inline constexpr int kMostLines = 1'000'000;

// The type list in use: "FileTypes.txt" in the working directory where one
// exists (a portable arrangement, and the lists of earlier versions) and is not
// a symbolic link, otherwise the one in the description directory.
QString typeListPath();

// Entries of the type list in order; no file means no entries. Throws
// PlatformError when the list exists but cannot be read.
QStringList loadTypeList();

// Adds entry at the end of the list and writes the whole list back, making the
// description directory when the list goes there; the list is read afresh with
// the store locked (StoreLock). Throws PlatformError when the list cannot be
// read or written.
void appendToTypeList(const QString& entry);

struct TypeDescription;

// Saves the type name: lists it unless it is listed already (the trimmed
// entries compared without regard to ASCII case) and writes its description
// (writeTypeDescription), all with the store locked and the list read afresh.
// The list is written first, so that a save cut short leaves a listed type
// read with the defaults, never a description no list names; should the
// description fail, the list is put back. Returns whether name was listed
// already. Throws PlatformError when the list or the description cannot be
// read or written.
bool saveType(const QString& name, const TypeDescription& description,
              std::span<const QString> captions);

// Whether two type names are the same without regard to ASCII case, as
// descriptions are matched.
bool sameTypeName(QStringView a, QStringView b);
// The name with ASCII letters in lower case: two names are the same type name
// when their keys are equal.
QString typeNameKey(QStringView name);

// Takes every entry that names the type (trimmed, without regard to ASCII case)
// off the list, writing the list back atomically, then deletes the type's
// description file. Throws PlatformError when the list cannot be written or the
// description cannot be deleted; the list is then left as it was or already
// without the type, respectively.
void deleteType(const QString& typeName);

// $XDG_CONFIG_HOME/quorvel (by default ~/.config/quorvel).
QString descriptionDirectory();

// The description file that "name.ini" selects in the description directory: an
// exact match first, otherwise one whose name differs only in ASCII case,
// otherwise the exact name (not yet existing). Empty for a name that could reach
// outside the directory ("/", "\", NUL, "." or "..").
QString descriptionPath(const QString& typeName);

// How a type's files are cut into records and fields, and how their numbers are
// written. Descriptions without the newer keys ("Quoted", "QuoteChar", "Escape",
// "HeaderLine", "CommentPrefix", "SkipBlankLines", "SkipLines", "HeaderLines",
// "FooterLines", "DecimalSeparator", "ThousandsSeparator") split and sort as they
// always did.
struct TypeDescription {
    int numberOfColumns = kDefaultNumCols;
    QString delimiter = QString::fromLatin1(kDefaultDelimiter);
    // Fields may be enclosed in quotes, RFC 4180 style.
    bool quoted = false;
    // With quoting, the quote character ("QuoteChar": a double quote or "'") and
    // how a quote is written inside quoted text ("Escape": doubled, or "\" before
    // it). A value the reader does not know reads as the default.
    Quoting::Rule quoting;
    // The first record of a file holds captions and is not shown as data.
    bool headerLine = false;
    // Lines starting with this text are comments and not records; empty: none.
    QString commentPrefix;
    // Blank lines (empty, or a CR alone) are records shown as empty rows; when
    // false they are passed over as comment lines are.
    bool blankLinesAreRecords = true;
    // Lines before the header and the records (a title, a date) left out.
    int skipLines = 0;
    // With a header, how many lines it has: the captions come from the last,
    // the ones before it are left out.
    int headerLines = 1;
    // Lines at the end of a file (footnotes, a total) left out.
    int footerLines = 0;
    // How the type's numbers are written: sort reads them by it.
    NumberFormat numbers;

    bool operator==(const TypeDescription&) const = default;

    // The lines left out before the header line, or before the records when
    // there is none: those skipped and the header lines before the last.
    int linesBeforeRecords() const {
        return skipLines + (headerLine ? std::max(0, headerLines - 1) : 0);
    }

    // A description with the given columns and delimiter and no other choice.
    static TypeDescription of(int columns, const QString& delimiter) {
        TypeDescription d;
        d.numberOfColumns = columns;
        d.delimiter = delimiter;
        return d;
    }
};
TypeDescription readTypeDescription(const QString& typeName);

// Caption k as stored, "?" when it is missing.
QString readCaption(const QString& typeName, int k);

// Captions 1..count as stored, missing ("?" unless told otherwise) where one is
// not stored.
QStringList readCaptions(const QString& typeName, int count,
                         const QString& missing = QString::fromLatin1(kDefaultCaption));

// Writes a description: erases "ColNames", writes "General" keys, then every
// non-empty caption k (from 1, as many as captions holds) as "ElCaption<k>";
// the file is replaced atomically. A
// delimiter with blanks at either end (a tab, a space) is written in double
// quotes so that it reads back; the newer keys are written only when set.
// Throws PlatformError "Unable to write to ..." on failure. Takes no lock:
// saveType does.
void writeTypeDescription(const QString& typeName, const TypeDescription& description,
                          std::span<const QString> captions);

// The description named after a data file's base name, when there is one: it
// decides how that file is split, whatever type is chosen.
std::optional<TypeDescription> descriptionForDataFile(const QString& dataFilePath);

} // namespace TypeStore

// The name under which a type's description is stored: trimmed, runs of spaces
// collapsed, spaces replaced by "_".
QString NormalizeTypeName(const QString& text);

// Whether the normalised text is already an entry of the type list, compared with
// the trimmed entries without regard to ASCII case, as descriptions are matched.
bool IsTypeNameTaken(const QString& text);

// The file name without directories ("/" or "\") and without everything from its
// first dot; the whole name when it has no dot ("passwd").
QString ExtractBaseName(const QString& path);

// Whether c may stand in a type name as the describer's name box takes it: an
// ASCII letter or digit, or "_".
bool isTypeNameCharacter(QChar c);

// The name a type for the file at path is saved under: its base name
// (ExtractBaseName), normalised (NormalizeTypeName), in type name characters
// only; "sales-2024.csv" gives "sales2024", "my data.csv" "my_data".
QString typeNameForFile(const QString& path);
