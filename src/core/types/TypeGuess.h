#pragma once

#include "core/types/TypeStore.h"
#include "platform/TextCodec.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

// Guesses how a data file is laid out from its first lines: the delimiter, the
// quoting, a comment prefix, the number of fields, whether the first line
// holds captions and the numbers' decimal mark.
namespace TypeGuess {

// How much of a file the guess looks at.
inline constexpr qsizetype kSampleBytes = 64 * 1024;
inline constexpr int kSampleRecords = 100;

struct Guess {
    // numberOfColumns is the most fields a sampled record has (not capped); it is
    // 0 when the sample holds no record.
    TypeStore::TypeDescription description;
    // The first line's fields when it looks like a header (description.headerLine);
    // otherwise the words of a comment line right above the first record when
    // they are as many as the fields; otherwise empty.
    QStringList captions;
};

// The delimiters tried, in the order that breaks ties.
inline constexpr char16_t kCandidates[] = {u',', u';', u'\t', u'|', u':', u' '};

// Guesses from the first bytes of a file; a text cut short in the middle of a
// line should end at a line break (see guessFromFile).
Guess guessFromText(QByteArrayView sample, TextEncoding encoding);

// Reads at most kSampleBytes of the file and guesses from its whole lines. Throws
// PlatformError "Cannot open file ..." when the file cannot be read.
Guess guessFromFile(const QString& path);

} // namespace TypeGuess
