#pragma once

#include <QIcon>
#include <QString>

// The program's pictures: the desktop theme's icon where the theme has one, our
// own drawing (compiled in from resources/) otherwise.
namespace Pictures {

// The picture for a button by its role:
//   "open-file"     Open a Specific File     "view-raw"     View Raw File
//   "describe-type" Describe a New File Type "help"         Help
//   "about"         More...                  "save-changes" Save Changes
//   "create-list"   Create Layout
// An unknown role gives a null icon.
QIcon buttonPicture(const QString& role);

// The icon of every window of the program.
QIcon windowIcon();

} // namespace Pictures
