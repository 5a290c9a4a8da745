#pragma once

#include <QColor>

class QLabel;
class QWidget;

// Text colours that read well on the colours around them, in any palette: a
// designed colour stays wherever it reads well enough, and gives way to the
// nearest colour of its hue that does elsewhere.
namespace ReadableColour {

// Body text is readable from a contrast of 4.5 on.
inline constexpr double kReadable = 4.5;

// The ratio of the lighter colour's luminance to the darker's, as readability
// guidelines measure it: 1 (none) to 21 (black on white).
double contrast(const QColor& a, const QColor& b);

// designed, when it reads well on background; otherwise the colour of its hue
// nearest to it that does, lighter on a dark background, darker on a light one.
QColor on(const QColor& background, const QColor& designed);

// Makes the text of window's labels, coloured by style sheets, readable on the
// window's background, now and whenever the desktop's palette changes; each
// label's own style sheet as designed is kept to start from each time.
void keepReadable(QWidget* window);

// Makes one label's text readable now, as keepReadable does for each: after a
// change of a property that the window's style sheet colours it by.
void keepLabelReadable(QLabel* label);

} // namespace ReadableColour
