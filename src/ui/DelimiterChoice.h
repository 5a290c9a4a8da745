#pragma once

#include <QString>

class QComboBox;

// A combo box in which a type's delimiter is chosen: one character typed, or one
// of Tab, Space, ",", ";", "|" and ":" picked from its list. Tab and Space show as
// those words, so that a whitespace delimiter can be seen; the words may be typed
// too, and a tab or a blank that enters the box becomes its word.
namespace DelimiterChoice {

// Gives an editable combo box the list and the input rules.
void setUp(QComboBox* box);

// The delimiter the box's text stands for; empty for no text or a word only begun.
QString delimiterOf(const QString& text);

// The text that shows delimiter in the box.
QString textOf(const QString& delimiter);

} // namespace DelimiterChoice
