#pragma once

class QWidget;

// Windows laid out by position were drawn for one font; the desktop may stand
// another in for it, wider or taller. This grows each label and button of such a
// window to what its text needs in the font it is shown in, and moves what stands
// to its right (or, for a label whose text wraps, below it) along by as much; the
// window grows to hold them. Widgets in layouts are left to their layout.
void fitTextByPosition(QWidget* window);
