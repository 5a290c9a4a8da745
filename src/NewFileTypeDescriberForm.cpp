#include "NewFileTypeDescriberForm.h"

void ShowFileTypeDescriber() {}
