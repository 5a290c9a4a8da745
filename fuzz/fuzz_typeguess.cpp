// Guessing a type from the first bytes of a file: whatever the bytes, the guess
// is made, names a delimiter from the candidates (or none for a text without
// records), gives no more captions than fields, leaves out no more lines before
// the records than the sample has and no more header lines than it tells, and
// is the same when made again.
#include "core/types/TypeGuess.h"
#include "FuzzSupport.h"

#include <algorithm>
#include <iterator>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray sample(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Windows1252}) {
        const TypeGuess::Guess guess = TypeGuess::guessFromText(sample, encoding);
        const TypeStore::TypeDescription& d = guess.description;
        FUZZ_CHECK(d.numberOfColumns >= 0, QString::number(d.numberOfColumns));
        if (d.numberOfColumns > 0) {
            FUZZ_CHECK(d.delimiter.size() == 1 &&
                           std::find(std::begin(TypeGuess::kCandidates),
                                     std::end(TypeGuess::kCandidates),
                                     d.delimiter[0].unicode()) != std::end(TypeGuess::kCandidates),
                       shown(d.delimiter));
        }
        FUZZ_CHECK(d.skipLines >= 0 && d.skipLines <= sample.count('\n') + sample.count('\r'),
                   QString::number(d.skipLines));
        FUZZ_CHECK(d.headerLines >= 1 && d.headerLines <= 3 && (d.headerLine || d.headerLines == 1),
                   QString::number(d.headerLines));
        FUZZ_CHECK(guess.captions.size() <= d.numberOfColumns,
                   shown(guess.captions) + QStringLiteral(" for %1").arg(d.numberOfColumns));
        const TypeGuess::Guess again = TypeGuess::guessFromText(sample, encoding);
        FUZZ_CHECK(again.description == d && again.captions == guess.captions, shown(d.delimiter));
    }
    return 0;
}
