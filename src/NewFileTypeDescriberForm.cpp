/*
 * Runs the dialog in which a file type is described, saved, edited or deleted, and reports which
 * types it touched. A description reaches the controls through ShowDescription, from a stored type
 * or from a guess made on a sample file, and Description and Captions read it back for saving.
 * Three pieces of state tie the handlers together: m_shown carries the settings that have no
 * control here, m_ownName is the type that may be written over without a question, and
 * SavedElementsText is what unsaved captions are measured against. A handler that loads or saves a
 * type must update the last two together.
 */
#include "NewFileTypeDescriberForm.h"

#include "core/types/TypeGuess.h"
#include "core/types/TypeStore.h"
#include "platform/TextCodec.h"
#include "QuorvelConst.h"
#include "ui/DelimiterChoice.h"
#include "ui/Dialogs.h"
#include "ui/ElementsBeyond.h"
#include "ui/LinesAndQuotesDialog.h"
#include "ui/NumberFormatChoice.h"
#include "ui/Pictures.h"
#include "ui/ReadableColour.h"
#include "ui/TextRoom.h"
#include "ui/TypeNameInput.h"

#include <algorithm>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QSet>

namespace {

// Where the element rows stand: three columns of nine.
struct ElementColumn {
    int labelLeft;
    int labelWidth;
    int editLeft;
};
// The designed gaps follow the constants below: in the middle column 267 + 117 + kLabelToEdit is
// 388, the left edge of its boxes.
constexpr ElementColumn kElementColumns[] = {{8, 110, 128}, {267, 117, 388}, {525, 117, 648}};
constexpr int kRowsPerColumn = 9;
// Tops as designed under a divider at 109; the rows move with the divider.
constexpr int kDesignedDividerTop = 109;
constexpr int kEditTops[kRowsPerColumn] = {120, 152, 184, 216, 248, 280, 312, 344, 376};
constexpr int kLabelTops[kRowsPerColumn] = {122, 154, 186, 219, 251, 282, 315, 347, 379};
constexpr int kEditWidth = 121;
constexpr int kEditHeight = 21;
constexpr int kLabelHeight = 14;
// Room kept when a text needs more than its designed width and moves what follows.
constexpr int kGap = 6;
constexpr int kColumnGap = 18;
constexpr int kLabelToEdit = 4;
constexpr int kRightMargin = 11;
constexpr int kBottomMargin = 15;

const QString kDefaultCommentPrefix = QStringLiteral("#");

const QColor kFocusColour(144, 200, 255);

} // namespace

// Opens the dialog and returns the types saved or deleted in it. typeName is only selected in the
// list, not loaded for editing, and a name that is not listed leaves the selection alone. guess
// may be null, in which case suggestedName is not used. Captions from a guess count as unsaved
// text, because the constructor recorded the empty boxes before they were filled.
QStringList ShowFileTypeDescriber(const QString& typeName, const QString& suggestedName,
                                  const TypeGuess::Guess* guess) {
    // A fresh dialog for each use, freed when it closes whatever happened in it.
    TfNewFileTypeDescriber dialog;
    const int listed = dialog.cmbxListedTypes->findText(trimmed(typeName), Qt::MatchFixedString);
    if (!typeName.isEmpty() && listed >= 0)
        dialog.cmbxListedTypes->setCurrentIndex(listed);
    if (guess) {
        dialog.edtFileTypeName->setText(suggestedName);
        dialog.ShowDescription(guess->description, guess->captions);
    }
    dialog.exec();
    return dialog.TouchedTypes();
}

TfNewFileTypeDescriber::TfNewFileTypeDescriber(QWidget* parent) : FormDialog(parent) {
    setupUi(this);
    ReadableColour::keepReadable(this);
    setWindowModality(Qt::ApplicationModal);
    FormCreate();
    // Taken once the boxes exist and before anything is typed, so a dialog closed untouched asks
    // nothing.
    SavedElementsText = ElementsText();
    connectHandlers();
}

// Defined here, where ElementsBeyond is a complete type, as deleting it through m_beyond requires.
TfNewFileTypeDescriber::~TfNewFileTypeDescriber() = default;

// Builds what the form does not hold yet. The order matters: the element boxes must exist before
// ColouredBoxes lists them and before ArrangeControls measures their labels, and lblMoreElements
// before m_beyond is given it.
void TfNewFileTypeDescriber::FormCreate() {
    btnSaveChanges->setIcon(Pictures::buttonPicture(QStringLiteral("save-changes")));
    btnCreateList->setIcon(Pictures::buttonPicture(QStringLiteral("create-list")));
    edtFileTypeName->setValidator(new TypeNameInput::Filter(edtFileTypeName));
    QWidget* previous = btnCreateList;
    for (int i = 0; i < kMostElements; ++i) {
        // Rows fill one column before the next: i = 13, the 14th element, falls in column 1, row
        // 4, with its label at 267, 251 and its box at 388, 248. The three columns hold 27 rows,
        // and ArrangeControls walks all 27, so kMostElements has to be 27 as long as the tables
        // stay as they are.
        const ElementColumn& column = kElementColumns[i / kRowsPerColumn];
        const int row = i % kRowsPerColumn;
        // Labels and boxes are children of the dialog, which deletes them; the arrays only point
        // at them.
        auto* label = new QLabel(QStringLiteral("%1. Name of Element").arg(i + 1), this);
        label->setObjectName(QStringLiteral("lblEl%1").arg(i + 1));
        label->setGeometry(column.labelLeft, kLabelTops[row], column.labelWidth, kLabelHeight);
        label->hide();
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("edtElement%1").arg(i + 1));
        edit->setAccessibleName(label->text());
        edit->setGeometry(column.editLeft, kEditTops[row], kEditWidth, kEditHeight);
        edit->hide();
        // Chains the boxes between Create List and Save Changes, so Tab follows the element
        // numbers.
        setTabOrder(previous, edit);
        previous = edit;
        lblEl[std::size_t(i)] = label;
        edtElement[std::size_t(i)] = edit;
    }
    setTabOrder(previous, btnSaveChanges);
    setTabOrder(btnSaveChanges, btnClose);
    lblMoreElements = new QLabel(this);
    lblMoreElements->setObjectName(QStringLiteral("lblMoreElements"));
    lblMoreElements->setGeometry(0, 0, 0, 0);
    m_beyond =
        std::make_unique<ElementsBeyond>(edtNumElements, lblMoreElements, kMostElements,
                                         QString::fromLatin1(QuorvelConst::kMoreElementsFormat));

    DelimiterChoice::setUp(edtDelimiterChar);
    NumberFormatChoice::setUp(cmbxDecimal, cmbxThousands);
    FillListedTypes();

    for (QWidget* box : ColouredBoxes())
        box->installEventFilter(this);
    ArrangeControls();
}

QList<QWidget*> TfNewFileTypeDescriber::ColouredBoxes() const {
    QList<QWidget*> boxes{edtFileTypeName, edtDelimiterChar, edtNumElements, edtCommentPrefix};
    for (QLineEdit* edit : edtElement)
        boxes.append(edit);
    return boxes;
}

// Places the controls by the width their texts need in the current font. The rows above the
// divider are flowed first, then the element columns are set from left to right, and last the
// window grows around the result. The designed positions are lower bounds: a column moves right
// when its text needs it, never left of its design.
void TfNewFileTypeDescriber::ArrangeControls() {
    // Fonts come from the style sheet, which applies when a widget is polished.
    ensurePolished();
    using TextRoom::flowRow;
    flowRow({Label1, edtFileTypeName}, kGap);
    flowRow({Label2, edtDelimiterChar, btnSaveChanges}, kGap);
    flowRow({Label3, edtNumElements, btnCreateList, btnClose}, kGap);
    flowRow({chkQuoted, chkHeaderLine, chkComments, edtCommentPrefix, btnLinesAndQuotes}, kGap);
    flowRow({chkBlankLines, lblDecimal, cmbxDecimal, lblThousands, cmbxThousands}, kGap);
    flowRow({btnDescribeFromSample, lblListedTypes, cmbxListedTypes, btnEditType, btnDeleteType},
            kGap);
    // The buttons at the right stand in one column.
    btnLinesAndQuotes->move(std::max(btnLinesAndQuotes->x(), btnClose->x()),
                            btnLinesAndQuotes->y());

    // With the divider at 121 instead of 109, down is 12 and the first box stands at 132 instead
    // of 120.
    const int down = Bevel1->y() - kDesignedDividerTop;
    int previousRight = -1;
    for (int c = 0; c < 3; ++c) {
        const ElementColumn& column = kElementColumns[c];
        // The widest label sets the width for its whole column, which keeps the boxes in line.
        int labelWidth = column.labelWidth;
        for (int row = 0; row < kRowsPerColumn; ++row)
            labelWidth = std::max(labelWidth,
                                  lblEl[std::size_t(c * kRowsPerColumn + row)]->sizeHint().width());
        const int labelLeft =
            c == 0 ? column.labelLeft : std::max(column.labelLeft, previousRight + kColumnGap);
        // If the first column's widest label needs 130, its boxes start at 8 + 130 + 4 = 142 and
        // end at 263, so the next labels start at 281 instead of 267 and their boxes at 402
        // instead of 388.
        const int editLeft = std::max(column.editLeft, labelLeft + labelWidth + kLabelToEdit);
        for (int row = 0; row < kRowsPerColumn; ++row) {
            const std::size_t i = std::size_t(c * kRowsPerColumn + row);
            lblEl[i]->setGeometry(labelLeft, kLabelTops[row] + down, labelWidth,
                                  std::max(kLabelHeight, lblEl[i]->sizeHint().height()));
            edtElement[i]->setGeometry(editLeft, kEditTops[row] + down, kEditWidth, kEditHeight);
        }
        previousRight = editLeft + kEditWidth;
    }

    // The window grows to hold what moved; the divider spans it.
    TextRoom::growToHold(this, kRightMargin, kBottomMargin, Bevel1);
    SpanDivider();
    // Kept for ShowMoreElementsNote, which measures from this size and not from one the user has
    // dragged the window to.
    m_arrangedSize = size();
}

void TfNewFileTypeDescriber::SpanDivider() {
    // Leaves the same margin on both sides: a divider at x = 8 in a window 780 wide becomes 764
    // wide.
    Bevel1->setGeometry(Bevel1->x(), Bevel1->y(), width() - 2 * Bevel1->x(), Bevel1->height());
}

// A window narrowed to fit its screen, or widened by the user, keeps its
// divider from edge to edge.
void TfNewFileTypeDescriber::resizeEvent(QResizeEvent* event) {
    FormDialog::resizeEvent(event);
    SpanDivider();
}

void TfNewFileTypeDescriber::ShowMoreElementsNote(int n) {
    // Below the last row of boxes, as wide as the rows.
    const int left = kElementColumns[0].labelLeft;
    // bottom() is the last pixel row inside the box, hence the + 1. With the divider as designed,
    // the last box covers 376 to 396 and the note starts at 403. The height is passed as 0.
    const QRect room(left, edtElement[kRowsPerColumn - 1]->geometry().bottom() + 1 + kGap,
                     m_arrangedSize.width() - left - kRightMargin, 0);
    m_beyond->showNote(n, room, {m_arrangedSize, kRightMargin, kBottomMargin, Bevel1});
}

void TfNewFileTypeDescriber::connectHandlers() {
    // Clicks bound here run inside runHandler; btnClose needs no binding, since closeEvent calls
    // runHandler itself.
    auto bind = [this](QPushButton* button, void (TfNewFileTypeDescriber::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { runHandler([this, handler] { (this->*handler)(); }); });
    };
    bind(btnCreateList, &TfNewFileTypeDescriber::btnCreateListClick);
    bind(btnSaveChanges, &TfNewFileTypeDescriber::btnSaveChangesClick);
    bind(btnDescribeFromSample, &TfNewFileTypeDescriber::btnDescribeFromSampleClick);
    bind(btnEditType, &TfNewFileTypeDescriber::btnEditTypeClick);
    bind(btnDeleteType, &TfNewFileTypeDescriber::btnDeleteTypeClick);
    bind(btnLinesAndQuotes, &TfNewFileTypeDescriber::btnLinesAndQuotesClick);
    // Closing asks first, as the title bar's close box does.
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    // toggled also fires when ShowDescription changes the check mark, so the default prefix can be
    // filled in from there too. Unchecking only disables the box and keeps its text.
    connect(chkComments, &QCheckBox::toggled, this, [this](bool on) {
        edtCommentPrefix->setEnabled(on);
        if (on && trimmed(edtCommentPrefix->text()).isEmpty())
            edtCommentPrefix->setText(kDefaultCommentPrefix);
    });
}

void TfNewFileTypeDescriber::FormShow() {
    edtFileTypeName->setFocus();
}

void TfNewFileTypeDescriber::closeEvent(QCloseEvent* event) {
    // Starts as false, so the dialog stays open unless FormCloseQuery got as far as an answer.
    bool canClose = false;
    runHandler([this, &canClose] { FormCloseQuery(canClose); });
    if (canClose)
        FormDialog::closeEvent(event);
    else
        event->ignore();
}

void TfNewFileTypeDescriber::keyPressEvent(QKeyEvent* event) {
    // Esc closes the dialog as its close box does, through the guard: a dialog's
    // own Esc would reject it past the guard.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    FormDialog::keyPressEvent(event);
}

bool TfNewFileTypeDescriber::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        // Returning true swallows the key, so a refused character never reaches the name box. The
        // other boxes take their keys unfiltered.
        if (watched == edtFileTypeName)
            return !edtFileTypeNameKeyPress(static_cast<const QKeyEvent&>(*event));
        break;
    case QEvent::FocusIn:
        edtFileTypeNameEnter(static_cast<QWidget*>(watched));
        break;
    case QEvent::FocusOut: {
        // Another window coming to the front or a context menu opening leaves
        // the box the focus of this dialog.
        const Qt::FocusReason reason = static_cast<const QFocusEvent&>(*event).reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            edtFileTypeNameExit(static_cast<QWidget*>(watched));
        break;
    }
    default:
        break;
    }
    return FormDialog::eventFilter(watched, event);
}

// Serves all the coloured boxes, not just the name box, as does edtFileTypeNameExit.
void TfNewFileTypeDescriber::edtFileTypeNameEnter(QWidget* box) {
    // A box that lost the focus while another window was in front had no word of
    // it: only the box with the focus is coloured.
    for (QWidget* other : ColouredBoxes()) {
        if (other != box)
            edtFileTypeNameExit(other);
    }
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, kFocusColour);
    // The text colour is chosen against the focus colour, since the system's own may be hard to
    // read on it, for instance white in a dark theme.
    palette.setColor(QPalette::Text,
                     ReadableColour::on(kFocusColour, palette.color(QPalette::Text)));
    box->setPalette(palette);
}

void TfNewFileTypeDescriber::edtFileTypeNameExit(QWidget* box) {
    // An empty palette gives the box back the system's colours.
    box->setPalette(QPalette());
}

bool TfNewFileTypeDescriber::edtFileTypeNameKeyPress(const QKeyEvent& key) const {
    return TypeNameInput::keyAccepted(key);
}

// The check behind Create List: a name another type holds is turned down outright. ReplaceAllowed,
// used when saving, asks instead.
bool TfNewFileTypeDescriber::NameRefused(const QString& name) {
    // The type being edited or just saved may keep its name.
    if (!IsTypeNameTaken(name) || TypeStore::sameTypeName(name, NormalizeTypeName(m_ownName)))
        return false;
    showMessage(MessageKind::Warning, QString::fromLatin1(QuorvelConst::kNameAlreadyUsed));
    edtFileTypeName->setFocus();
    return true;
}

bool TfNewFileTypeDescriber::ReplaceAllowed(const QString& name) {
    // The type being edited or just saved is written over without a word.
    if (!IsTypeNameTaken(name) || TypeStore::sameTypeName(name, NormalizeTypeName(m_ownName)))
        return true;
    const QString question =
        QString::asprintf(QuorvelConst::kReplaceTypeFormat, qUtf8Printable(name));
    if (showMessage(MessageKind::Warning, question, MessageButtons::YesNo) == MessageAnswer::Yes)
        return true;
    edtFileTypeName->setFocus();
    return false;
}

void TfNewFileTypeDescriber::btnCreateListClick() {
    if (NameRefused(NormalizeTypeName(edtFileTypeName->text())))
        return;
    LayOutElements(udNumElsPosition());
}

// Shows the first n rows and hides the others: 5 shows rows 1 to 5, while 40 shows all 27 and
// leaves the rest to the note. Hiding does not clear a box, so raising the count again brings its
// text back.
void TfNewFileTypeDescriber::LayOutElements(int n) {
    for (int k = 1; k <= kMostElements; ++k) {
        lblEl[std::size_t(k - 1)]->setVisible(n >= k);
        edtElement[std::size_t(k - 1)]->setVisible(n >= k);
    }
    ShowMoreElementsNote(n);
    // With no rows there is nowhere to go: the focus stays where it is.
    if (n >= 1)
        edtElement[0]->setFocus();
}

// k counts from 1, as the labels do; a k outside the boxes counts as not filled.
bool TfNewFileTypeDescriber::ElementFilled(int k) const {
    if (k < 1 || k > kMostElements)
        return false;
    return !trimmed(edtElement[std::size_t(k - 1)]->text()).isEmpty();
}

// Comparing neighbours is enough, because any gap has a filled box right after an empty one. With
// 1 and 3 filled and 2 empty, k = 3 finds it. Boxes that are all empty pass.
bool TfNewFileTypeDescriber::NoElementSkipped() const {
    for (int k = kMostElements; k >= 2; --k) {
        if (ElementFilled(k) && !ElementFilled(k - 1))
            return false;
    }
    return true;
}

QStringList TfNewFileTypeDescriber::ElementsText() const {
    // Kept apart, so that text moved from one box to the next counts as a change.
    QStringList texts;
    texts.reserve(kMostElements);
    for (const QLineEdit* edit : edtElement)
        texts.append(edit->text());
    return texts;
}

bool TfNewFileTypeDescriber::ElementsUnchanged() const {
    return ElementsText() == SavedElementsText;
}

QString TfNewFileTypeDescriber::Delimiter() const {
    return DelimiterChoice::delimiterOf(edtDelimiterChar->currentText());
}

void TfNewFileTypeDescriber::SetDelimiter(const QString& delimiter) {
    edtDelimiterChar->setEditText(DelimiterChoice::textOf(delimiter));
}

TypeStore::TypeDescription TfNewFileTypeDescriber::Description() const {
    // Starts from m_shown so that settings without a control here, such as those from the lines
    // and quotes dialog, survive a save. The fields below are then overwritten from their
    // controls.
    TypeStore::TypeDescription description = m_shown;
    description.numberOfColumns = udNumElsPosition();
    description.delimiter = Delimiter();
    description.quoted = chkQuoted->isChecked();
    description.headerLine = chkHeaderLine->isChecked();
    // An unchecked box gives an empty prefix even though its text is still there; ShowDescription
    // reads an empty prefix back as unchecked.
    description.commentPrefix =
        chkComments->isChecked() ? trimmed(edtCommentPrefix->text()) : QString();
    description.blankLinesAreRecords = chkBlankLines->isChecked();
    description.numbers = NumberFormatChoice::formatOf(cmbxDecimal, cmbxThousands);
    return description;
}

QStringList TfNewFileTypeDescriber::Captions() const {
    // A blank caption trims to nothing and is not written.
    QStringList captions;
    for (const QLineEdit* edit : edtElement)
        captions.append(trimmed(edit->text()));
    // The boxes were added with their blanks included, so the captions kept beyond them start at
    // position 28, whatever number of boxes is filled.
    for (const QString& kept : m_beyond->captions(udNumElsPosition()))
        captions.append(trimmed(kept));
    return captions;
}

// Fills the controls from a description but leaves the name, m_ownName and SavedElementsText to
// the caller: editing a stored type sets them afterwards, while a guess leaves its captions as
// unsaved text.
void TfNewFileTypeDescriber::ShowDescription(const TypeStore::TypeDescription& description,
                                             const QStringList& captions) {
    m_shown = description;
    SetDelimiter(description.delimiter);
    chkQuoted->setChecked(description.quoted);
    chkHeaderLine->setChecked(description.headerLine);
    chkComments->setChecked(!description.commentPrefix.isEmpty());
    // Set after the check mark, whose handler may just have put the default prefix in an empty
    // box. An empty prefix leaves the text as it was.
    if (!description.commentPrefix.isEmpty())
        edtCommentPrefix->setText(description.commentPrefix);
    chkBlankLines->setChecked(description.blankLinesAreRecords);
    NumberFormatChoice::show(description.numbers, cmbxDecimal, cmbxThousands);
    m_beyond->take(description.numberOfColumns, captions);
    edtNumElements->setValue(std::clamp(description.numberOfColumns, 0, edtNumElements->maximum()));
    // Boxes past the end of captions are cleared, so no caption of the type shown before stays
    // behind.
    for (int i = 0; i < kMostElements; ++i)
        edtElement[std::size_t(i)]->setText(i < captions.size() ? captions[i] : QString());
    LayOutElements(udNumElsPosition());
}

// Keeps one entry per type, by sameTypeName, however often it is saved or deleted.
void TfNewFileTypeDescriber::Touch(const QString& typeName) {
    const bool known = std::any_of(m_touched.begin(), m_touched.end(), [&](const QString& t) {
        return TypeStore::sameTypeName(t, typeName);
    });
    if (!known)
        m_touched.append(typeName);
}

// Checks the input first and asks about replacing a type last, so nobody agrees to a replacement
// that a missing delimiter would then stop. The state changes only after saveType has returned: if
// it throws, the captions still count as unsaved and m_ownName is unchanged.
void TfNewFileTypeDescriber::btnSaveChangesClick() {
    const QString typed = edtFileTypeName->text();
    const QString name = NormalizeTypeName(typed);
    if (name.isEmpty()) {
        showMessage(MessageKind::Error, QString::fromLatin1(QuorvelConst::kNameMissing));
        edtFileTypeName->setFocus();
        return;
    }
    if (!NoElementSkipped()) {
        showMessage(MessageKind::Error, QString::fromLatin1(QuorvelConst::kElementSkipped));
        return;
    }
    const TypeStore::TypeDescription description = Description();
    if (description.delimiter.isEmpty()) {
        showMessage(MessageKind::Error, QString::fromLatin1(QuorvelConst::kDelimiterMissing));
        edtDelimiterChar->setFocus();
        return;
    }
    if (!ReplaceAllowed(name))
        return;
    const bool listed = TypeStore::saveType(name, description, Captions());
    SavedElementsText = ElementsText();
    // From here on the type is the dialog's own, so saving it again asks nothing.
    m_ownName = name;
    Touch(name);
    if (!listed)
        FillListedTypes();
    const char* format = listed ? QuorvelConst::kFileSuccessfullySavedFormat
                                : QuorvelConst::kFileSuccessfullyCreatedFormat;
    showMessage(MessageKind::Information, QString::asprintf(format, qUtf8Printable(typed)));
}

void TfNewFileTypeDescriber::btnDescribeFromSampleClick() {
    const QString path = getOpenFileName(this, m_sampleDirectory);
    if (path.isEmpty())
        return;
    // Remembered before the guess, so the next choice starts in this folder even when the sample
    // holds no records.
    m_sampleDirectory = QFileInfo(path).absolutePath();
    const TypeGuess::Guess guess = TypeGuess::guessFromFile(path);
    const int fields = guess.description.numberOfColumns;
    if (fields == 0) {
        showMessage(MessageKind::Information,
                    QString::fromLatin1(QuorvelConst::kSampleHasNoRecords));
        return;
    }
    // After a type was saved or taken to edit, a sample starts a new type; until
    // then a name and captions the user typed stay.
    const bool newType = !m_ownName.isEmpty();
    // Cleared so that saving the sample's description under a name already taken asks first.
    m_ownName.clear();
    const QString shownName = edtFileTypeName->text();
    // A name suggested by the previous sample and left as it was gives way to the new suggestion;
    // one the user typed stays, unless a new type starts.
    if (newType || shownName.isEmpty() || shownName == m_sampleName) {
        m_sampleName = typeNameForFile(path);
        edtFileTypeName->setText(m_sampleName);
    }
    // Without a header the captions typed so far stay.
    const QStringList typed = newType ? QStringList() : ElementsText();
    ShowDescription(guess.description, guess.captions.isEmpty() ? typed : guess.captions);
}

// Reloads the list while keeping the selection. Names equal by typeNameKey appear once, in the
// spelling met first. The chosen text is read before clear() empties the box; if it is gone, as
// after a deletion, the first entry is selected.
void TfNewFileTypeDescriber::FillListedTypes() {
    const QString chosen = cmbxListedTypes->currentText();
    QStringList names;
    QSet<QString> seen;
    for (const QString& entry : TypeStore::loadTypeList()) {
        const QString name = trimmed(entry);
        if (!name.isEmpty() && !seen.contains(TypeStore::typeNameKey(name))) {
            seen.insert(TypeStore::typeNameKey(name));
            names.append(name);
        }
    }
    cmbxListedTypes->clear();
    cmbxListedTypes->addItems(names);
    cmbxListedTypes->setCurrentIndex(std::max(0, cmbxListedTypes->findText(chosen)));
    btnEditType->setEnabled(!names.isEmpty());
    btnDeleteType->setEnabled(!names.isEmpty());
}

bool TfNewFileTypeDescriber::ChangesMayGo() {
    return ElementsUnchanged() ||
           showMessage(MessageKind::Information, QString::fromLatin1(QuorvelConst::kDiscardChanges),
                       MessageButtons::YesNo) == MessageAnswer::Yes;
}

void TfNewFileTypeDescriber::btnEditTypeClick() {
    const QString name = cmbxListedTypes->currentText();
    if (name.isEmpty() || !ChangesMayGo())
        return;
    const TypeStore::TypeDescription description = TypeStore::readTypeDescription(name);
    // At least 27 captions are read, one for each box, even for a type of 5 columns; a type of 40
    // reads 40. Both reads come before the form is touched, so if one throws, the form stays as it
    // was.
    const int count =
        std::clamp(description.numberOfColumns, kMostElements, TypeStore::kMostColumns);
    QStringList captions = TypeStore::readCaptions(name, count);
    // A caption that is not stored reads as "?": its box stays empty.
    for (QString& caption : captions) {
        if (caption == QLatin1String(TypeStore::kDefaultCaption))
            caption.clear();
    }
    edtFileTypeName->setText(name);
    ShowDescription(description, captions);
    // Must follow ShowDescription, or the captions just loaded would count as unsaved changes.
    SavedElementsText = ElementsText();
    m_ownName = name;
}

void TfNewFileTypeDescriber::btnDeleteTypeClick() {
    const QString name = cmbxListedTypes->currentText();
    if (name.isEmpty())
        return;
    const QString question =
        QString::asprintf(QuorvelConst::kDeleteTypeFormat, qUtf8Printable(name));
    // Deleting cannot be undone: Enter keeps the type.
    if (showMessage(MessageKind::Warning, question, MessageButtons::YesNo, MessageAnswer::No) !=
        MessageAnswer::Yes)
        return;
    // Whatever fails below, the list may have changed already.
    const auto refill = qScopeGuard([this] { FillListedTypes(); });
    // Noted before the deletion, so the caller hears of the type even if deleteType fails partway.
    Touch(name);
    TypeStore::deleteType(name);
    // The controls keep the deleted type's description, but it is no longer the dialog's own:
    // saving it creates the type anew.
    if (TypeStore::sameTypeName(NormalizeTypeName(name), NormalizeTypeName(m_ownName)))
        m_ownName.clear();
}

// The lines around the table are kept with the rest of the description shown
// until it is saved.
void TfNewFileTypeDescriber::btnLinesAndQuotesClick() {
    // The dialog is given the controls' present state, not m_shown alone, so unsaved settings are
    // not lost on the way. Cancelling returns nothing and leaves m_shown as it was.
    if (const auto changed = LinesAndQuotesDialog::ask(this, Description()))
        m_shown = *changed;
}

// Asks only when the element boxes differ from SavedElementsText; any answer but Yes keeps the
// dialog open.
void TfNewFileTypeDescriber::FormCloseQuery(bool& canClose) {
    canClose =
        ElementsUnchanged() ||
        showMessage(MessageKind::Information, QString::fromLatin1(QuorvelConst::kUnsavedChanges),
                    MessageButtons::YesNo) == MessageAnswer::Yes;
}
