/*
 * Keeps table types on disk: a text list of type names, and an ini file per type with its layout
 * under General and its captions under ColNames. Readers and the writer both find that file
 * through descriptionPath, which matches names without regard to ASCII case. Changes to the list
 * hold a StoreLock on the list's path from load to save. Many settings are stored by leaving their
 * key out at the default, so the reading and writing sides must agree on the defaults. The
 * functions at the end turn typed text and data file paths into type names.
 */
#include "core/types/TypeStore.h"

#include "core/types/StoreLock.h"
#include "platform/ConfigFolder.h"
#include "platform/PlatformError.h"
#include "platform/ProfileFile.h"
#include "platform/TextCodec.h"
#include "platform/TextLines.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace TypeStore {

namespace {

const QString kGeneral = QStringLiteral("General");
const QString kColNames = QStringLiteral("ColNames");

// Numbers start at 1 in the file, so the caption at index 0 of a list is stored under ElCaption1.
QString captionKey(int k) {
    return QStringLiteral("ElCaption%1").arg(k);
}

} // namespace

// Only A to Z are folded: "Sales" equals "SALES", but "É" and "é" stay different. Folding never
// changes a length, so names of unequal size are turned down at once.
bool sameTypeName(QStringView a, QStringView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= u'A' && x <= u'Z')
            x += 32;
        if (y >= u'A' && y <= u'Z')
            y += 32;
        if (x != y)
            return false;
    }
    return true;
}

// Two names get the same key exactly when sameTypeName calls them equal, so a change to the
// folding in one must be made in the other.
QString typeNameKey(QStringView name) {
    QString key = name.toString();
    for (QChar& c : key) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return key;
}

namespace {

// The name is later joined to a directory as text, where a separator inside it would lead to
// another folder. An empty name passes here; descriptionForDataFile checks for that itself.
bool isStorableName(const QString& name) {
    return !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0)) &&
           name != u"." && name != u"..";
}

} // namespace

// The choice is made anew at each call, so a list that appears in the working directory takes over
// from then on. Descriptions stay in descriptionDirectory whichever list is used.
QString typeListPath() {
    const QString inWorkingDirectory = QString::fromLatin1(kTypeListFile);
    // A link there may come with an unpacked archive and point at anything: it
    // is never taken for a list.
    const QFileInfo working(inWorkingDirectory);
    // exists() follows a link to its target, so the link itself has to be asked about separately.
    if (working.exists() && !working.isSymLink())
        return inWorkingDirectory;
    return QDir(descriptionDirectory()).filePath(inWorkingDirectory);
}

QStringList loadTypeList() {
    const QString path = typeListPath();
    // A list that has not been created yet counts as empty.
    if (!QFile::exists(path))
        return {};
    return loadTextLines(path);
}

void appendToTypeList(const QString& entry) {
    const QString path = typeListPath();
    // Taken before the load: an entry saved by another holder of the lock between this load and
    // save would otherwise be overwritten.
    const StoreLock lock(path);
    QStringList list = loadTypeList();
    list.append(entry);
    saveTextLines(path, list);
}

namespace {

// Entries are trimmed before comparing but name is not, so callers pass it without blanks at its
// ends.
bool listed(const QStringList& list, const QString& name) {
    return std::any_of(list.begin(), list.end(),
                       [&](const QString& entry) { return sameTypeName(trimmed(entry), name); });
}

} // namespace

// Adds a type or overwrites the one of that name, and returns true when the name was already
// listed. It saves the list itself instead of calling appendToTypeList, which takes its own lock
// on the same path.
bool saveType(const QString& name, const TypeDescription& description,
              std::span<const QString> captions) {
    const QString path = typeListPath();
    const StoreLock lock(path);
    const QStringList list = loadTypeList();
    const bool wasListed = listed(list, name);
    if (!wasListed)
        saveTextLines(path, list + QStringList{name});
    try {
        writeTypeDescription(name, description, captions);
    } catch (const PlatformError&) {
        // The list goes back to what it was, naming no type without a description.
        if (!wasListed)
            saveTextLines(path, list);
        throw;
    }
    return wasListed;
}

void deleteType(const QString& typeName) {
    const QString listPath = typeListPath();
    const StoreLock lock(listPath);
    QStringList list = loadTypeList();
    // Every entry that matches goes, so a name listed twice in different case leaves nothing
    // behind.
    list.removeIf([&](const QString& entry) { return sameTypeName(trimmed(entry), typeName); });
    saveTextLines(listPath, list);
    const QString path = descriptionPath(typeName);
    QFile description(path);
    // A description that is already gone is no error, and a name that cannot be stored has no path
    // to remove. When removal fails the type is already off the list.
    if (!path.isEmpty() && description.exists() && !description.remove())
        throw PlatformError::cannotCreate(path, description.errorString());
}

QString descriptionDirectory() {
    return configFolder();
}

namespace {

// The directory as an absolute path ending in "/". A name is joined to it as text:
// QDir would take a name starting with ":" for a resource and return it as it is.
QString absoluteDirectoryPrefix() {
    const QString dir = descriptionDirectory();
    const QString absolute = dir.startsWith(u'/') ? dir : QDir::currentPath() + u'/' + dir;
    return absolute + u'/';
}

} // namespace

// Gives the existing file for a name, in whatever case it was saved, or else the path where a new
// one would go. A path returned is therefore no sign that the file exists; an empty one means the
// name cannot be stored.
QString descriptionPath(const QString& typeName) {
    if (!isStorableName(typeName))
        return {};
    const QString fileName = typeName + QStringLiteral(".ini");
    const QString directory = absoluteDirectoryPrefix();
    // An exact match wins, so "Sales.ini" and "sales.ini" side by side each stay reachable.
    if (QFileInfo::exists(directory + fileName))
        return directory + fileName;
    // Hidden files are included because a type name may start with a dot. Sorting by name settles
    // which file is taken when several differ only in case.
    const QStringList entries = QDir(directory).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& entry : entries) {
        if (sameTypeName(entry, fileName))
            return directory + entry;
    }
    return directory + fileName;
}

namespace {

const QString kNumCols = QStringLiteral("NumCols");
const QString kDelimiter = QStringLiteral("Delimiter");
const QString kQuoted = QStringLiteral("Quoted");
const QString kQuoteChar = QStringLiteral("QuoteChar");
const QString kEscape = QStringLiteral("Escape");
const QString kHeaderLine = QStringLiteral("HeaderLine");
const QString kCommentPrefix = QStringLiteral("CommentPrefix");
const QString kSkipBlankLines = QStringLiteral("SkipBlankLines");
const QString kSkipLines = QStringLiteral("SkipLines");
const QString kHeaderLines = QStringLiteral("HeaderLines");
const QString kFooterLines = QStringLiteral("FooterLines");
const QString kDecimalSeparator = QStringLiteral("DecimalSeparator");
const QString kThousandsSeparator = QStringLiteral("ThousandsSeparator");

// A tab typed into the file by hand after "Delimiter=" is a blank to the reader;
// it is the delimiter all the same.
QString delimiterOf(const ProfileFile& ini) {
    const QString stored =
        ini.readString(kGeneral, kDelimiter, QString::fromLatin1(kDefaultDelimiter));
    if (!stored.isEmpty())
        return stored;
    const QString raw = ini.readUntrimmedString(kGeneral, kDelimiter);
    // Exactly one tab with nothing but blanks around it counts as a tab delimiter: a blank and a
    // tab do, two tabs do not.
    return raw.count(u'\t') == 1 && raw.count(u' ') == raw.size() - 1 ? QStringLiteral("\t")
                                                                      : stored;
}

bool flagOf(const ProfileFile& ini, const QString& key) {
    return ini.readInteger(kGeneral, key, 0) != 0;
}

// A count of lines, 0 to kMostLines.
int linesOf(const ProfileFile& ini, const QString& key, int byDefault) {
    // Negative numbers become 0 and larger ones kMostLines.
    return std::clamp(ini.readInteger(kGeneral, key, byDefault), 0, kMostLines);
}

// The lines at either end and of the header; "HeaderLines" where written says
// whether there is a header as well as how many lines it has.
void readLines(const ProfileFile& ini, TypeDescription& d) {
    d.skipLines = linesOf(ini, kSkipLines, 0);
    d.footerLines = linesOf(ini, kFooterLines, 0);
    // d.headerLine must already be read, as it supplies the default. HeaderLine=1 alone gives one
    // header line; HeaderLines=3 gives three even without it, and HeaderLines=0 means no header.
    const int headerLines = linesOf(ini, kHeaderLines, d.headerLine ? 1 : 0);
    d.headerLine = headerLines > 0;
    // Stays at least 1 even without a header, where headerLine alone tells that there is none.
    d.headerLines = std::max(1, headerLines);
}

// Writes a count of lines, or takes the key away where it is the default.
void writeLines(ProfileFile& ini, const QString& key, int lines, int byDefault) {
    if (lines == byDefault)
        ini.deleteKey(kGeneral, key);
    else
        ini.writeInteger(kGeneral, key, lines);
}

// Values with blanks at either end (line breaks among them, which are stored as
// blanks), or already in quotes, are quoted so that the reader gives them back.
QString storedValue(const QString& text) {
    const QString value = ProfileFile::asOneLine(text);
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    // A lone tab is stored as a tab between quotes. Text already in quotes gets a second pair, so
    // that the reader takes off only the added one. A single quote character is left as it is.
    const bool needsQuotes =
        !value.isEmpty() && (blank(value.front()) || blank(value.back()) ||
                             (value.size() >= 2 && value.front() == u'"' && value.back() == u'"'));
    return needsQuotes ? QLatin1Char('"') + value + QLatin1Char('"') : value;
}

// The quote character and the escape as stored; anything else is the default.
Quoting::Rule quotingOf(const ProfileFile& ini) {
    Quoting::Rule q;
    if (ini.readString(kGeneral, kQuoteChar, QString()) == QLatin1String("'"))
        q.quote = '\'';
    if (ini.readString(kGeneral, kEscape, QString()) == QLatin1String("\\"))
        q.escape = '\\';
    return q;
}

// A character as a key's word; none for no character.
QString wordOf(char c) {
    return c ? QString(QLatin1Char(c)) : QString();
}

// Writes a key's word, or takes the key away where the word is its default.
void writeWord(ProfileFile& ini, const QString& key, const QString& word,
               const QString& byDefault) {
    // Taking the key away also clears a word stored by an earlier save, which would otherwise
    // outlive the return to the default.
    if (word == byDefault)
        ini.deleteKey(kGeneral, key);
    else
        ini.writeString(kGeneral, key, word);
}

} // namespace

TypeDescription readTypeDescription(const QString& typeName) {
    const ProfileFile ini(descriptionPath(typeName));
    TypeDescription d;
    // A hand-edited file may ask for more columns than kMostColumns; the count is cut to that.
    d.numberOfColumns =
        std::min(ini.readInteger(kGeneral, kNumCols, kDefaultNumCols), kMostColumns);
    d.delimiter = delimiterOf(ini);
    d.quoted = flagOf(ini, kQuoted);
    d.quoting = quotingOf(ini);
    d.headerLine = flagOf(ini, kHeaderLine);
    d.commentPrefix = ini.readString(kGeneral, kCommentPrefix, QString());
    d.blankLinesAreRecords = !flagOf(ini, kSkipBlankLines);
    // Comes after headerLine is set, because readLines uses it and may then overrule it.
    readLines(ini, d);
    d.numbers.decimal = decimalSeparatorOf(ini.readString(kGeneral, kDecimalSeparator, QString()));
    d.numbers.thousands =
        thousandsSeparatorOf(ini.readString(kGeneral, kThousandsSeparator, QString()));
    return d;
}

namespace {
QString captionOf(const ProfileFile& ini, int k) {
    return ini.readString(kColNames, captionKey(k), QString::fromLatin1(kDefaultCaption));
}
} // namespace

QString readCaption(const QString& typeName, int k) {
    return captionOf(ProfileFile(descriptionPath(typeName)), k);
}

// Opens the description once for all captions, unlike readCaption. The caller picks what stands
// for a missing caption, so it can tell one apart from a stored kDefaultCaption.
QStringList readCaptions(const QString& typeName, int count, const QString& missing) {
    const ProfileFile ini(descriptionPath(typeName));
    QStringList captions;
    captions.reserve(count);
    for (int k = 1; k <= count; ++k)
        captions.append(ini.readString(kColNames, captionKey(k), missing));
    return captions;
}

void writeTypeDescription(const QString& typeName, const TypeDescription& description,
                          std::span<const QString> captions) {
    const QString path = descriptionPath(typeName);
    if (path.isEmpty())
        throw PlatformError::unableToWrite(typeName + QStringLiteral(".ini"));
    QDir().mkpath(absoluteDirectoryPrefix());
    ProfileFile ini(path);
    // Captions are written by number, so without this a type going from five captions to three
    // would keep ElCaption4 and ElCaption5.
    ini.eraseSection(kColNames);
    ini.writeInteger(kGeneral, kNumCols, description.numberOfColumns);
    ini.writeString(kGeneral, kDelimiter, storedValue(description.delimiter));
    const auto writeFlag = [&ini](const QString& key, bool set) {
        if (set)
            ini.writeInteger(kGeneral, key, 1);
        else
            ini.deleteKey(kGeneral, key);
    };
    writeFlag(kQuoted, description.quoted);
    const Quoting::Rule byDefault;
    writeWord(ini, kQuoteChar, wordOf(description.quoting.quote), wordOf(byDefault.quote));
    writeWord(ini, kEscape, wordOf(description.quoting.escape), wordOf(byDefault.escape));
    writeFlag(kHeaderLine, description.headerLine);
    if (description.commentPrefix.isEmpty())
        ini.deleteKey(kGeneral, kCommentPrefix);
    else
        ini.writeString(kGeneral, kCommentPrefix, storedValue(description.commentPrefix));
    writeFlag(kSkipBlankLines, !description.blankLinesAreRecords);
    writeLines(ini, kSkipLines, description.skipLines, 0);
    // Mirrors readLines: no header or a header of one line needs no key, since HeaderLine already
    // says it, while a header of three lines is stored as HeaderLines=3.
    writeLines(ini, kHeaderLines, description.headerLine ? description.headerLines : 0,
               description.headerLine ? 1 : 0);
    writeLines(ini, kFooterLines, description.footerLines, 0);
    writeWord(ini, kDecimalSeparator, separatorWord(description.numbers.decimal),
              separatorWord(DecimalSeparator::Point));
    writeWord(ini, kThousandsSeparator, separatorWord(description.numbers.thousands),
              separatorWord(ThousandsSeparator::None));
    for (int k = 1; k <= int(captions.size()); ++k) {
        // An empty caption is left out, so readers give their own default for that column.
        if (!captions[k - 1].isEmpty())
            ini.writeString(kColNames, captionKey(k), captions[k - 1]);
    }
    ini.updateFile();
}

// Looks for a type saved under the data file's base name: "sales.2024.csv" is shown by the
// description "sales", whether or not the list names it.
std::optional<TypeDescription> descriptionForDataFile(const QString& dataFilePath) {
    const QString name = ExtractBaseName(dataFilePath);
    const QString path = descriptionPath(name);
    // descriptionPath also returns paths of files not yet written, so the file itself is checked;
    // an empty base name, as of ".csv", would otherwise look for ".ini".
    if (name.isEmpty() || path.isEmpty() || !QFileInfo(path).isFile())
        return std::nullopt;
    return readTypeDescription(name);
}

} // namespace TypeStore

// Brings typed text to the form names are stored in: "my   data" becomes "my_data".
QString NormalizeTypeName(const QString& text) {
    QString name = trimmed(text);
    // One pass only halves a run of blanks: four become two, then one, so it repeats until no pair
    // is left.
    while (name.contains(QStringLiteral("  ")))
        name.replace(QStringLiteral("  "), QStringLiteral(" "));
    name.replace(u' ', u'_');
    return name;
}

bool IsTypeNameTaken(const QString& text) {
    return TypeStore::listed(TypeStore::loadTypeList(), NormalizeTypeName(text));
}

// Either slash separates folders. Without one, lastIndexOf gives -1 and the name starts at 0.
QString ExtractBaseName(const QString& path) {
    const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    const QString name = path.sliced(cut + 1);
    const qsizetype dot = name.indexOf(u'.');
    return dot < 0 ? name : name.first(dot);
}

bool isTypeNameCharacter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') ||
           u == u'_';
}

// Blanks become underscores before other characters are dropped, so "my file-1.csv" gives
// "my_file1". The result is empty when no ASCII letter, digit or underscore is left.
QString typeNameForFile(const QString& path) {
    QString name = NormalizeTypeName(ExtractBaseName(path));
    name.removeIf([](QChar c) { return !isTypeNameCharacter(c); });
    return name;
}
