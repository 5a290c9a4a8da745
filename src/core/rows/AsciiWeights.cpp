// The weights of the ASCII characters, found by asking the collator.
#include "core/rows/AsciiWeights.h"

#include <algorithm>
#include <QString>
#include <vector>

// Ranks the single characters by the collator, then checks that those ranks also predict its order
// for pairs; one disagreement gives nullopt.
std::optional<Weights> asciiWeights(const QCollator& collator) {
    std::vector<QChar> chars;
    for (char16_t c = 1; c < 128; ++c) {
        // Compared after a letter: the collator puts an empty text first at once.
        if (collator.compare(u"a"_qs + QChar(c), u"a"_qs) != 0)
            chars.push_back(QChar(c));
    }
    std::stable_sort(chars.begin(), chars.end(), [&collator](QChar a, QChar b) {
        return collator.compare(QString(a), QString(b)) < 0;
    });
    Weights weights{};
    // Ranks start at 1, leaving 0 for characters passed over, and equal neighbours share one: a,
    // A, b give 1, 1, 2 if the collator ignores case.
    int rank = 0;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (i == 0 || collator.compare(QString(chars[i - 1]), QString(chars[i])) != 0)
            ++rank;
        weights[chars[i].unicode()] = std::uint8_t(rank);
    }
    std::vector<QString> texts;
    for (QChar a : chars) {
        texts.push_back(QString(a));
        for (QChar b : chars)
            texts.push_back(QString(a) + b);
    }
    const auto byWeights = [&weights](const QString& a, const QString& b) {
        for (qsizetype i = 0; i < a.size() && i < b.size(); ++i) {
            const int d = weights[a[i].unicode()] - weights[b[i].unicode()];
            if (d != 0)
                return d;
        }
        return int(a.size() - b.size());
    };
    std::sort(texts.begin(), texts.end(),
              [&](const QString& a, const QString& b) { return byWeights(a, b) < 0; });
    // Neighbours are enough, as the texts are sorted by weight and order carries along the chain.
    // Where "ch" sorts as a letter after h, "ch" before "ci" by weight contradicts the collator.
    for (std::size_t i = 0; i + 1 < texts.size(); ++i) {
        const int expected = byWeights(texts[i], texts[i + 1]);
        const int found = collator.compare(texts[i], texts[i + 1]);
        // Only the signs are compared, since the two results may differ in size.
        if ((expected < 0) != (found < 0) || (expected == 0) != (found == 0))
            return std::nullopt;
    }
    return weights;
}

// Both texts must be ASCII, as each byte indexes the 128 weights. A passed-over character would
// still count towards the length, making texts differ that the collator holds equal.
bool sameWeights(std::string_view a, std::string_view b, const Weights& weights) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&weights](char x, char y) {
               return weights[static_cast<unsigned char>(x)] ==
                      weights[static_cast<unsigned char>(y)];
           });
}
