#pragma once

#include "core/types/TypeGuess.h"
#include "ui/FormDialog.h"
#include "ui_NewFileTypeDescriberForm.h"

#include <array>
#include <memory>
#include <QSize>
#include <QString>
#include <QStringList>

class ElementsBeyond;
class QKeyEvent;
class QLabel;
class QLineEdit;

namespace TypeStore {
struct TypeDescription;
}

// Shows the file type describer modally, with typeName (when listed) ready to
// edit; returns when it has closed, with the names of the types it saved or
// deleted.
// With a guess, the dialog starts filled with it under the name suggested.
QStringList ShowFileTypeDescriber(const QString& typeName = QString(),
                                  const QString& suggestedName = QString(),
                                  const TypeGuess::Guess* guess = nullptr);

// The dialog that describes a file type: its name, delimiter, element count, how
// its fields are quoted, its header and comment lines, and a caption for each
// element. It fills itself from a sample data file or from a listed type. Saving
// writes the type's description and lists the name; closing with captions that
// were never saved asks first. A type of more than kMostElements fields (from a
// sample, a guess or as saved) lists the first kMostElements; the others keep
// the captions they came with (ElementsBeyond).
class TfNewFileTypeDescriber : public FormDialog, public Ui::TfNewFileTypeDescriber {
    Q_OBJECT
public:
    static constexpr int kMostElements = 27;

    explicit TfNewFileTypeDescriber(QWidget* parent = nullptr);
    ~TfNewFileTypeDescriber() override;

    // Element k has its label in lblEl[k - 1] and its box in edtElement[k - 1]
    // (object names "lblEl<k>" and "edtElement<k>").
    std::array<QLabel*, kMostElements> lblEl{};
    std::array<QLineEdit*, kMostElements> edtElement{};
    // Under the boxes, shown when more elements are laid out than listed.
    QLabel* lblMoreElements = nullptr;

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

    // The delimiter the box stands for: "Tab" a tab, "Space" a blank, otherwise
    // its text; empty when the box holds no delimiter.
    QString Delimiter() const;
    void SetDelimiter(const QString& delimiter);
    // What the boxes describe (the captions aside).
    TypeStore::TypeDescription Description() const;
    // The captions saved: the boxes' texts trimmed, then those kept for elements
    // past the boxes up to the count.
    QStringList Captions() const;
    // Fills the boxes with a description and its captions (missing ones empty);
    // the captions past the boxes are kept.
    void ShowDescription(const TypeStore::TypeDescription& description,
                         const QStringList& captions);
    // Types saved or deleted since the dialog opened.
    const QStringList& TouchedTypes() const { return m_touched; }

    void btnCreateListClick();
    void btnSaveChangesClick();
    void btnDescribeFromSampleClick();
    void btnEditTypeClick();
    void btnDeleteTypeClick();
    void btnLinesAndQuotesClick();
    void FormCloseQuery(bool& canClose);
    void FillListedTypes();

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void connectHandlers();
    void edtFileTypeNameEnter(QWidget* box);
    void edtFileTypeNameExit(QWidget* box);
    bool edtFileTypeNameKeyPress(const QKeyEvent& key) const;
    void ArrangeControls();
    // The divider spans the window, whatever its width.
    void SpanDivider();
    // Shows the note on elements not listed for a layout of n, the window
    // grown to hold it, or hides it, the window as designed.
    void ShowMoreElementsNote(int n);
    // The boxes that take the focus colour.
    QList<QWidget*> ColouredBoxes() const;
    bool NameRefused(const QString& name);
    // Whether name may be saved: a new name, the type's own, or a listed type the
    // user agrees to replace.
    bool ReplaceAllowed(const QString& name);
    bool ChangesMayGo();
    void Touch(const QString& typeName);

    // The element texts as last saved; all empty for a dialog just made.
    QStringList SavedElementsText;
    QString m_ownName;
    // The name the last sample put in the name box: a sample after it puts its own.
    QString m_sampleName;
    QStringList m_touched;
    QString m_sampleDirectory;
    std::unique_ptr<ElementsBeyond> m_beyond;
    // The description last shown: what no box offers (the lines left out at
    // either end, the header's lines) is saved as it was.
    TypeStore::TypeDescription m_shown;
    QSize m_arrangedSize;
};
