#pragma once

#include <initializer_list>

class QWidget;

// Controls placed as designed, given the room their texts need in the font that
// stands in for the designed one.
namespace TextRoom {

// Whether the widget shows a text of its own: a label, a button or a check box.
bool showsText(const QWidget* widget);

// Places widgets from left to right at their designed places; one that shows a
// text is as wide as the text needs, a label as high, and where that is more
// than designed, what follows moves along, at least gap pixels behind it.
void flowRow(std::initializer_list<QWidget*> row, int gap);

// Grows window to hold its children (but except) with the margins to their right
// and below; it can be made larger, not smaller.
void growToHold(QWidget* window, int rightMargin, int bottomMargin, const QWidget* except);

} // namespace TextRoom
