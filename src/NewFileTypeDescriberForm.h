#pragma once

#include "ui/FormDialog.h"
#include "ui_NewFileTypeDescriberForm.h"

#include <array>
#include <QString>
#include <QStringList>

class QKeyEvent;
class QLabel;
class QLineEdit;

// Shows the file type describer modally; returns when it has closed.
void ShowFileTypeDescriber();

// The dialog that describes a new file type: its name, delimiter, element count
// and a caption for each element. Saving writes the type's description and adds
// the name to the type list; closing with captions that were never saved asks
// first.
class TfNewFileTypeDescriber : public FormDialog, public Ui::TfNewFileTypeDescriber {
    Q_OBJECT
public:
    static constexpr int kMostElements = 27;

    explicit TfNewFileTypeDescriber(QWidget* parent = nullptr);

    // Element k has its label in lblEl[k - 1] and its box in edtElement[k - 1]
    // (object names "lblEl<k>" and "edtElement<k>").
    std::array<QLabel*, kMostElements> lblEl{};
    std::array<QLineEdit*, kMostElements> edtElement{};

    // The count box carries its own up-down arrows, so their position is its
    // value: the last valid count typed or stepped.
    int udNumElsPosition() const { return edtNumElements->value(); }

    void LayOutElements(int n);
    // Whether the trimmed text of element k (1 to 27) is not empty.
    bool ElementFilled(int k) const;
    // Whether the filled elements run unbroken from element 1.
    bool NoElementSkipped() const;
    // The untrimmed texts of all element boxes in order, one entry per box.
    QStringList ElementsText() const;
    bool ElementsUnchanged() const;

    void btnCreateListClick();
    void btnSaveChangesClick();
    void FormCloseQuery(bool& canClose);

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void connectHandlers();
    void edtFileTypeNameEnter(QWidget* box);
    void edtFileTypeNameExit(QWidget* box);
    bool edtFileTypeNameKeyPress(const QKeyEvent& key) const;

    // The element texts as last saved; all empty for a dialog just made.
    QStringList SavedElementsText;
};
