#include "QuorvelRawForm.h"

void ShowRawView(const QString&) {}
