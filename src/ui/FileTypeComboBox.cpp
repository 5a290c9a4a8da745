#include "ui/FileTypeComboBox.h"

#include "core/types/TypeStore.h"
#include "platform/TextCodec.h"

#include <QFileInfo>
#include <QKeyEvent>

void FileTypeComboBox::setTypes(const QStringList& types) {
    // Clearing the items keeps the text the box shows; nothing is selected after.
    const QString shown = currentText();
    clear();
    addItems(types);
    setCurrentIndex(-1);
    setEditText(shown);
}

int FileTypeComboBox::indexNamed(const QString& typeName) const {
    const QString wanted = NormalizeTypeName(typeName);
    if (wanted.isEmpty())
        return -1;
    const auto find = [this, &wanted](Qt::CaseSensitivity sensitivity) {
        for (int i = 0; i < count(); ++i) {
            if (NormalizeTypeName(itemText(i)).compare(wanted, sensitivity) == 0)
                return i;
        }
        return -1;
    };
    const int exact = find(Qt::CaseSensitive);
    return exact >= 0 ? exact : find(Qt::CaseInsensitive);
}

int FileTypeComboBox::indexForFile(const QString& path) const {
    const QString description = TypeStore::descriptionPath(ExtractBaseName(path));
    if (description.isEmpty() || !QFileInfo(description).isFile())
        return -1;
    for (int i = 0; i < count(); ++i) {
        if (TypeStore::descriptionPath(trimmed(itemText(i))) == description)
            return i;
    }
    return -1;
}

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
