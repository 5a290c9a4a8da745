#pragma once

#include "core/rows/NumberFormat.h"

class QComboBox;

// The two combo boxes in which a type's number format is chosen: the decimal
// mark (point or comma) and the thousands separator (none, point, comma, space
// or apostrophe), each item named with an example of the numbers it reads.
namespace NumberFormatChoice {

// Fills the boxes, chooses the default format and makes each as wide as its
// longest item.
void setUp(QComboBox* decimal, QComboBox* thousands);

// The format the boxes show.
NumberFormat formatOf(const QComboBox* decimal, const QComboBox* thousands);

// Shows format in the boxes.
void show(const NumberFormat& format, QComboBox* decimal, QComboBox* thousands);

} // namespace NumberFormatChoice
