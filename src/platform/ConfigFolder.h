#pragma once

#include <QString>

// Quorvel's configuration folder, $XDG_CONFIG_HOME/quorvel (by default
// ~/.config/quorvel): the type descriptions, the type list and the settings file.
QString configFolder();
