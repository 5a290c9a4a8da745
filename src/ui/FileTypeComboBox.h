#pragma once

#include <QComboBox>

// A combo box that tells when its drop-down list closes, whether or not the
// selection changed.
class FileTypeComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    void hidePopup() override;

signals:
    void closedUp();
};
