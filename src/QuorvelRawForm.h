#pragma once

#include <QString>

// Shows the file at path as plain text, modally; returns when it has closed.
void ShowRawView(const QString& path);
