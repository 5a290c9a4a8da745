#include "ui/FileTypeComboBox.h"

#include <QKeyEvent>

void FileTypeComboBox::hidePopup() {
    QComboBox::hidePopup();
    // The list closes before the clicked or entered item becomes current; the
    // close-up is told once the choice has been made.
    QMetaObject::invokeMethod(this, &FileTypeComboBox::closedUp, Qt::QueuedConnection);
}

void FileTypeComboBox::keyPressEvent(QKeyEvent* event) {
    const bool step = (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) &&
                      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const int before = currentIndex();
    QComboBox::keyPressEvent(event);
    if (step && currentIndex() != before && currentIndex() >= 0)
        emit closedUp();
}
