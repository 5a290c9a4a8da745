#pragma once

#include <QComboBox>
#include <QStringList>

// The box of listed file types. It finds the item of a type by its name or by a
// data file's name, and tells when its drop-down list closes, whether or not the
// selection changed, and when plain Up or Down or the wheel chooses another item
// while the list is closed: each is a choice of type.
// A text too wide for the box shows from its start, and whole in its tooltip.
class FileTypeComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit FileTypeComboBox(QWidget* parent = nullptr);

    // Lists types afresh; the text shown stays, and no item is selected after.
    void setTypes(const QStringList& types);
    // The item whose type typeName names, compared as the describer stores names
    // ("Monthly Sales" finds "Monthly_Sales"), an exact match before one in
    // another case; -1 when none.
    int indexNamed(const QString& typeName) const;
    // The item whose type's description is the one named after path's base name
    // (its name up to the first dot); -1 when none.
    int indexForFile(const QString& path) const;
    // The items' texts, in order.
    QStringList types() const;

    void hidePopup() override;

signals:
    void closedUp();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void showTextWhole();
};
