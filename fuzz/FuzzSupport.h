#pragma once

#include <cstddef>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <QByteArray>
#include <QString>
#include <QStringList>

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
