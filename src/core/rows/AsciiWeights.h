#pragma once

// The text sort's fast road for ASCII: the collator's order of the ASCII
// characters as one weight each, so that texts of them are compared weight by
// weight without the collator.

#include <array>
#include <cstdint>
#include <optional>
#include <QCollator>
#include <string_view>

// A weight for each ASCII character, in the collator's order.
using Weights = std::array<std::uint8_t, 128>;

// The collator's order of the ASCII characters as a weight for each (0 for one
// it passes over), when comparing ASCII texts weight by weight gives the
// collator's own order: checked on every text of one or two characters, which
// finds the letters a language sorts as one.
std::optional<Weights> asciiWeights(const QCollator& collator);

// Whether two ASCII texts whose characters all have weights are equal to the
// collator: as long, and of the same weight at each place.
bool sameWeights(std::string_view a, std::string_view b, const Weights& weights);
