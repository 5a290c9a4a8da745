#pragma once

#include "core/split/Quoting.h"

#include <cstddef>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

class DataFile;
struct LoadRequest;

// Shared by the fuzz targets. A failed check prints what differed and aborts,
// which libFuzzer keeps as a finding and the replay test reports as a failure.
#define FUZZ_CHECK(condition, detail)                                                              \
    do {                                                                                           \
        if (!(condition))                                                                          \
            fuzzFailure(#condition, (detail), __FILE__, __LINE__);                                 \
    } while (false)

[[noreturn]] void fuzzFailure(const char* condition, const QString& detail, const char* file,
                              int line);

// Text for a message: every character outside printable ASCII written as \uXXXX.
QString shown(QStringView text);
QString shown(const QStringList& list);

// A character of four bytes cut short at the end of a UTF-8 text (one still
// being written) is counted at the two UTF-16 units it takes once whole, though
// it shows as one replacement character until then: 1 for such a text, the width
// a column may have beyond its widest shown field; otherwise 0.
int widthOfCutCharacter(QByteArrayView text);

// Loads the first prefix bytes of text as a file of their own, appends the rest
// in place and indexes what grew: where the loader grows the file rather than
// asking for a load afresh, the grown file must read as whole (text loaded at
// once) does, in columns columns.
void checkGrowth(const LoadRequest& request, const QByteArray& text, qsizetype prefix,
                 const DataFile& whole, int columns);

// Loads the first piece of the file request names, of piece bytes, as the
// window does before the whole file: where that gives records, they must be
// whole's first ones (the file loaded at once), its header the same.
void checkFirstPiece(const LoadRequest& request, std::size_t piece, const DataFile& whole,
                     int columns);

// One of the four ways a type may quote, by pick: the double quote or "'",
// doubled inside quoted text or escaped with a backslash.
inline Quoting::Rule fuzzedQuoting(std::size_t pick) {
    return {pick % 2 ? '\'' : '"', pick / 2 % 2 ? '\\' : '\0'};
}

// A directory of this process's own.
QString scratchDirectory();

// Replaces the file at path with bytes; aborts when it cannot.
void writeScratchFile(const QString& path, const QByteArray& bytes);

// Text built from pieces the fuzzer picks: blanks, quotes, breaks, NULs, non-ASCII
// and surrogate-pair characters come as easily as letters, and now and then raw
// UTF-8 from the input.
QString fuzzedText(FuzzedDataProvider& input, int mostPieces);

// What ProfileFile::readString gives for a value written with writeString: one
// line, blanks around it dropped, one pair of enclosing quotes taken off, at most
// 2047 characters.
QString profileValueBack(const QString& written);
