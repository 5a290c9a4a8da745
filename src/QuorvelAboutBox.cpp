#include "QuorvelAboutBox.h"

void ShowAboutBox() {}
