#pragma once

// Which type a data file is shown with when it is named from outside the window
// (the command line, a drop, an export without a window): one path for all of
// them, so that they split and caption a file alike.

#include "core/types/TypeGuess.h"
#include "core/types/TypeStore.h"

#include <optional>
#include <QString>
#include <QStringList>

class DataFile;
struct LoadRequest;

namespace TypeChoice {

// The entry of types that typeName names, compared as stored names
// (NormalizeTypeName): an exact match before one in another case; -1 for none.
int typeNamed(const QStringList& types, const QString& typeName);

// The entry of types whose description the base name of path (its name up to
// the first dot) names, or else the name a type for it is saved under
// (typeNameForFile); -1 for none.
int typeForFile(const QStringList& types, const QString& path);

// A type chosen for a file, with what is read of it.
struct Choice {
    QString name;                    // the listed type's name; for a guess, typeNameForFile
    bool guessed = false;            // a type guessed from the file's first lines, not saved
    TypeStore::TypeDescription type; // its columns no more than TypeStore::kMostColumns
    // How the file is split: by the description named after it when there is
    // one, otherwise by type.
    TypeStore::TypeDescription split;
    QStringList captions; // 1..type.numberOfColumns as stored; empty where none is
};

// A type guessed from path's first lines, and the name it would be saved under
// (typeNameForFile); nothing when there is no guess, or the file cannot be
// read (loading it says why).
struct GuessedType {
    QString name;
    TypeGuess::Guess guess;
};
std::optional<GuessedType> guessType(const QString& path);

// The listed type named typeName, or (none given) the one path's base name
// names, or a type guessed from the file; with no guess either, a choice with no
// name and no columns (every cell empty). typeNameFound tells whether a given
// typeName named a listed type.
Choice chooseType(const QStringList& types, const QString& path, const QString& typeName,
                  bool* typeNameFound = nullptr);

// The captions of the first columns columns as the grid shows them: the stored
// caption, or where there is none the header line's field, or "?" without one.
QStringList shownCaptions(const Choice& choice, const DataFile& file, int columns);

// Tells request how split cuts a file into records besides its delimiter:
// quoting, comment lines, the header, blank lines and the lines left out at
// either end.
void splitAs(const TypeStore::TypeDescription& split, LoadRequest& request);

} // namespace TypeChoice
