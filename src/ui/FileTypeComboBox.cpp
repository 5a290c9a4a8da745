#include "ui/FileTypeComboBox.h"

void FileTypeComboBox::hidePopup() {
    QComboBox::hidePopup();
    // The list closes before the clicked or entered item becomes current; the
    // close-up is told once the choice has been made.
    QMetaObject::invokeMethod(this, &FileTypeComboBox::closedUp, Qt::QueuedConnection);
}
