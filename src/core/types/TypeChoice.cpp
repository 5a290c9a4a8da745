/*
 * Settles which type a data file is opened with, what its columns are called and how its text is
 * cut. chooseType takes the type asked for by name, else the listed type whose description belongs
 * to the file's name, else a guess from the file's contents. The Choice it fills then serves
 * shownCaptions, which merges stored captions with the loaded file's header, and splitAs, which
 * copies the splitting rules into a load request.
 */
#include "core/types/TypeChoice.h"

#include "core/file/DataFile.h"
#include "core/load/DataFileLoader.h"
#include "platform/PlatformError.h"

#include <algorithm>
#include <QFileInfo>

namespace TypeChoice {

int typeNamed(const QStringList& types, const QString& typeName) {
    const QString wanted = NormalizeTypeName(typeName);
    if (wanted.isEmpty())
        return -1;
    const auto find = [&](Qt::CaseSensitivity sensitivity) {
        for (qsizetype i = 0; i < types.size(); ++i) {
            if (NormalizeTypeName(types[i]).compare(wanted, sensitivity) == 0)
                return int(i);
        }
        return -1;
    };
    // The whole list is searched for the exact case first: with "abc" before "ABC", asking for
    // "ABC" gives 1, where a search ignoring case alone would give 0.
    const int exact = find(Qt::CaseSensitive);
    return exact >= 0 ? exact : find(Qt::CaseInsensitive);
}

namespace {

// The description a type for path is found by: the one its base name names, or
// the one of the name it was saved under.
QString descriptionForFile(const QString& path) {
    for (const QString& name : {ExtractBaseName(path), typeNameForFile(path)}) {
        const QString description = TypeStore::descriptionPath(name);
        if (!name.isEmpty() && !description.isEmpty() && QFileInfo(description).isFile())
            return description;
    }
    return {};
}

} // namespace

int typeForFile(const QStringList& types, const QString& path) {
    const QString description = descriptionForFile(path);
    if (description.isEmpty())
        return -1;
    // Only a name that matches the file's name without regard to case can
    // select it: the others are passed over without looking at the disk.
    const QString fileName = QFileInfo(description).fileName();
    for (qsizetype i = 0; i < types.size(); ++i) {
        const QString name = trimmed(types[i]);
        if (TypeStore::sameTypeName(name + QStringLiteral(".ini"), fileName) &&
            TypeStore::descriptionPath(name) == description)
            return int(i);
    }
    // A description can exist without a list entry leading to it; chooseType then goes on to
    // guess.
    return -1;
}

std::optional<GuessedType> guessType(const QString& path) {
    GuessedType guessed;
    try {
        guessed.guess = TypeGuess::guessFromFile(path);
    } catch (const PlatformError&) {
        return std::nullopt; // loading the file says why it cannot be read
    }
    if (guessed.guess.description.numberOfColumns <= 0)
        return std::nullopt;
    guessed.name = typeNameForFile(path);
    return guessed;
}

Choice chooseType(const QStringList& types, const QString& path, const QString& typeName,
                  bool* typeNameFound) {
    int index = typeName.isEmpty() ? -1 : typeNamed(types, typeName);
    // Set before the fallback below, so it stays false when the type is found by the file's name
    // instead.
    if (typeNameFound)
        *typeNameFound = index >= 0;
    if (index < 0)
        index = typeForFile(types, path);
    Choice choice;
    // Remains 0 when no type is listed and none can be guessed.
    choice.type.numberOfColumns = 0;
    if (index >= 0) {
        choice.name = trimmed(types[index]);
        choice.type = TypeStore::readTypeDescription(choice.name);
        // Bounded before the captions are read, as their number follows from it: a stored -3
        // becomes 0.
        choice.type.numberOfColumns =
            std::clamp(choice.type.numberOfColumns, 0, TypeStore::kMostColumns);
        choice.captions =
            TypeStore::readCaptions(choice.name, choice.type.numberOfColumns, QString());
    } else if (const std::optional<GuessedType> guessed = guessType(path)) {
        choice.name = guessed->name;
        choice.guessed = true;
        choice.type = guessed->guess.description;
        // Needs no lower bound, since guessType gives nothing for a count of 0 or less.
        choice.type.numberOfColumns =
            std::min(choice.type.numberOfColumns, TypeStore::kMostColumns);
        choice.captions = guessed->guess.captions.mid(0, choice.type.numberOfColumns);
    }
    // A description found for the data file itself decides the splitting, even over a type asked
    // for by name; captions and columns still come from the chosen type.
    choice.split = TypeStore::descriptionForDataFile(path).value_or(choice.type);
    return choice;
}

QStringList shownCaptions(const Choice& choice, const DataFile& file, int columns) {
    QStringList captions;
    const QStringList header = file.hasHeader() ? file.headerCells(columns) : QStringList();
    for (int c = 0; c < columns; ++c) {
        const QString stored = trimmed(choice.captions.value(c));
        // A stored caption wins over the header. With header cells present, an empty or absent one
        // leaves the caption empty; the default serves only when there are none at all.
        if (!stored.isEmpty())
            captions.append(stored);
        else
            captions.append(header.isEmpty() ? QString::fromLatin1(TypeStore::kDefaultCaption)
                                             : header.value(c));
    }
    return captions;
}

// Fields of request not set here keep their values.
void splitAs(const TypeStore::TypeDescription& split, LoadRequest& request) {
    request.quoted = split.quoted;
    request.quoting = split.quoting;
    request.commentPrefix = split.commentPrefix;
    request.headerLine = split.headerLine;
    request.blankLinesAreRecords = split.blankLinesAreRecords;
    request.skipLines = split.linesBeforeRecords();
    request.footerLines = split.footerLines;
}

} // namespace TypeChoice
