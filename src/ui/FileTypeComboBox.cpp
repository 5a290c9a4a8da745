#include "ui/FileTypeComboBox.h"

#include "core/types/TypeChoice.h"

#include <QKeyEvent>
#include <QLineEdit>

FileTypeComboBox::FileTypeComboBox(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::editTextChanged, this, &FileTypeComboBox::showTextWhole);
}

void FileTypeComboBox::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    showTextWhole();
}

void FileTypeComboBox::showTextWhole() {
    QLineEdit* edit = lineEdit();
    if (!edit)
        return;
    const QString text = edit->text();
    const bool cut = edit->fontMetrics().horizontalAdvance(text) > edit->contentsRect().width() - 4;
    setToolTip(cut ? text : QString());
    // Not while it is being typed into: the start of a name tells most.
    if (cut && !edit->hasFocus())
        edit->setCursorPosition(0);
}

void FileTypeComboBox::setTypes(const QStringList& types) {
    // Clearing the items keeps the text the box shows; nothing is selected after.
    const QString shown = currentText();
    clear();
    addItems(types);
    setCurrentIndex(-1);
    setEditText(shown);
}

int FileTypeComboBox::indexNamed(const QString& typeName) const {
    return TypeChoice::typeNamed(types(), typeName);
}

int FileTypeComboBox::indexForFile(const QString& path) const {
    return TypeChoice::typeForFile(types(), path);
}

QStringList FileTypeComboBox::types() const {
    QStringList texts;
    for (int i = 0; i < count(); ++i)
        texts.append(itemText(i));
    return texts;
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

void FileTypeComboBox::wheelEvent(QWheelEvent* event) {
    const int before = currentIndex();
    QComboBox::wheelEvent(event);
    if (currentIndex() != before && currentIndex() >= 0)
        emit closedUp();
}
