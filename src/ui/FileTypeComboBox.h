#pragma once

#include <QComboBox>

// A combo box that tells when its drop-down list closes, whether or not the
// selection changed, and when plain Up or Down chooses another item while the
// list is closed: either is a choice of type.
class FileTypeComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    void hidePopup() override;

signals:
    void closedUp();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
