#pragma once

class QWidget;

// Where and how large the main window was when it last closed, kept with the
// other remembered choices (platform/Settings).

// Puts window where it was last; false when nothing was kept.
bool restoreWindowPlacement(QWidget* window);
void saveWindowPlacement(const QWidget* window);
