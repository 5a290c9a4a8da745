#include "NewFileTypeDescriberForm.h"

#include "core/TypeStore.h"
#include "platform/TextCodec.h"
#include "platform/ui/Dialogs.h"
#include "QuorvelConst.h"
#include "ui/Pictures.h"

#include <QCloseEvent>
#include <QColor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

namespace {

// Where the element rows stand: three columns of nine.
struct ElementColumn {
    int labelLeft;
    int labelWidth;
    int editLeft;
};
constexpr ElementColumn kElementColumns[] = {{8, 110, 128}, {267, 117, 388}, {525, 117, 648}};
constexpr int kRowsPerColumn = 9;
constexpr int kEditTops[kRowsPerColumn] = {120, 152, 184, 216, 248, 280, 312, 344, 376};
constexpr int kLabelTops[kRowsPerColumn] = {122, 154, 186, 219, 251, 282, 315, 347, 379};
constexpr int kEditWidth = 121;
constexpr int kEditHeight = 21;
constexpr int kLabelHeight = 14;

const QColor kFocusColour(144, 200, 255);

// A type name is made of ASCII letters, digits and "_" only, so that the list
// entry, the description file's name and the duplicate check always agree and
// no path separator or dot can reach the file name.
bool isTypeNameCharacter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') ||
           u == u'_';
}

// Drops every other character from whatever enters the name box: typed, pasted
// or dropped.
class TypeNameFilter : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override {
        QString kept;
        kept.reserve(input.size());
        int keptPos = pos;
        for (qsizetype i = 0; i < input.size(); ++i) {
            if (isTypeNameCharacter(input[i]))
                kept.append(input[i]);
            else if (i < pos)
                --keptPos;
        }
        input = kept;
        pos = keptPos;
        return Acceptable;
    }
};

// Keys that type a control character: Ctrl with a letter or with one of
// "@[\]^_", and Ctrl+Backspace.
bool typesControlCharacter(const QKeyEvent& key) {
    if (!(key.modifiers() & Qt::ControlModifier))
        return false;
    const int k = key.key();
    return (k >= Qt::Key_At && k <= Qt::Key_Underscore) || k == Qt::Key_Backspace;
}

} // namespace

void ShowFileTypeDescriber() {
    // A fresh dialog for each use, freed when it closes whatever happened in it.
    TfNewFileTypeDescriber dialog;
    dialog.exec();
}

TfNewFileTypeDescriber::TfNewFileTypeDescriber(QWidget* parent) : FormDialog(parent) {
    setupUi(this);
    setWindowModality(Qt::ApplicationModal);
    FormCreate();
    SavedElementsText = ElementsText();
    connectHandlers();
}

void TfNewFileTypeDescriber::FormCreate() {
    btnSaveChanges->setIcon(Pictures::buttonPicture(QStringLiteral("save-changes")));
    btnCreateList->setIcon(Pictures::buttonPicture(QStringLiteral("create-list")));
    edtFileTypeName->setValidator(new TypeNameFilter(edtFileTypeName));
    QWidget* previous = btnCreateList;
    for (int i = 0; i < kMostElements; ++i) {
        const ElementColumn& column = kElementColumns[i / kRowsPerColumn];
        const int row = i % kRowsPerColumn;
        auto* label = new QLabel(QStringLiteral("%1. Name of Element").arg(i + 1), this);
        label->setObjectName(QStringLiteral("lblEl%1").arg(i + 1));
        label->setGeometry(column.labelLeft, kLabelTops[row], column.labelWidth, kLabelHeight);
        label->hide();
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("edtElement%1").arg(i + 1));
        edit->setGeometry(column.editLeft, kEditTops[row], kEditWidth, kEditHeight);
        edit->hide();
        setTabOrder(previous, edit);
        previous = edit;
        lblEl[std::size_t(i)] = label;
        edtElement[std::size_t(i)] = edit;
    }
    setTabOrder(previous, btnSaveChanges);

    edtFileTypeName->installEventFilter(this);
    edtDelimiterChar->installEventFilter(this);
    edtNumElements->installEventFilter(this);
    for (QLineEdit* edit : edtElement)
        edit->installEventFilter(this);
}

void TfNewFileTypeDescriber::connectHandlers() {
    auto bind = [this](QPushButton* button, void (TfNewFileTypeDescriber::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { runHandler([this, handler] { (this->*handler)(); }); });
    };
    bind(btnCreateList, &TfNewFileTypeDescriber::btnCreateListClick);
    bind(btnSaveChanges, &TfNewFileTypeDescriber::btnSaveChangesClick);
}

void TfNewFileTypeDescriber::FormShow() {
    edtFileTypeName->setFocus();
}

void TfNewFileTypeDescriber::closeEvent(QCloseEvent* event) {
    bool canClose = false;
    runHandler([this, &canClose] { FormCloseQuery(canClose); });
    if (canClose)
        FormDialog::closeEvent(event);
    else
        event->ignore();
}

void TfNewFileTypeDescriber::keyPressEvent(QKeyEvent* event) {
    // Esc would close the dialog past the guard; it closes only through its title bar.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    FormDialog::keyPressEvent(event);
}

bool TfNewFileTypeDescriber::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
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

void TfNewFileTypeDescriber::edtFileTypeNameEnter(QWidget* box) {
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, kFocusColour);
    box->setPalette(palette);
}

void TfNewFileTypeDescriber::edtFileTypeNameExit(QWidget* box) {
    // An empty palette gives the box back the system's colours.
    box->setPalette(QPalette());
}

bool TfNewFileTypeDescriber::edtFileTypeNameKeyPress(const QKeyEvent& key) const {
    // What a paste brings is filtered like typed text (TypeNameFilter).
    if (key.matches(QKeySequence::Paste))
        return true;
    if (typesControlCharacter(key))
        return false;
    switch (key.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return false;
    default:
        break;
    }
    const QString text = key.text();
    // Keys that type nothing (the arrows, Home, End, Delete) edit as usual.
    if (text.isEmpty() || (text.size() == 1 && (text[0] < u' ' || text[0] == u'\x7f')))
        return true;
    return text.size() == 1 && isTypeNameCharacter(text[0]);
}

void TfNewFileTypeDescriber::btnCreateListClick() {
    if (IsTypeNameTaken(edtFileTypeName->text())) {
        showMessage(MessageKind::Warning, QString::fromLatin1(QuorvelConst::kNameAlreadyUsed));
        edtFileTypeName->setFocus();
        return;
    }
    LayOutElements(udNumElsPosition());
}

void TfNewFileTypeDescriber::LayOutElements(int n) {
    for (int k = 1; k <= kMostElements; ++k) {
        lblEl[std::size_t(k - 1)]->setVisible(n >= k);
        edtElement[std::size_t(k - 1)]->setVisible(n >= k);
    }
    // With no rows there is nowhere to go: the focus stays where it is.
    if (n >= 1)
        edtElement[0]->setFocus();
}

bool TfNewFileTypeDescriber::ElementFilled(int k) const {
    if (k < 1 || k > kMostElements)
        return false;
    return !trimmed(edtElement[std::size_t(k - 1)]->text()).isEmpty();
}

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

void TfNewFileTypeDescriber::btnSaveChangesClick() {
    if (!NoElementSkipped()) {
        showMessage(MessageKind::Error, QString::fromLatin1(QuorvelConst::kElementSkipped));
        return;
    }
    std::array<QString, kMostElements> captions;
    // A blank caption trims to nothing and is not written.
    for (std::size_t i = 0; i < captions.size(); ++i)
        captions[i] = trimmed(edtElement[i]->text());
    const QString name = edtFileTypeName->text();
    TypeStore::TypeDescription description;
    description.numberOfColumns = udNumElsPosition();
    description.delimiter = trimmed(edtDelimiterChar->text());
    TypeStore::writeTypeDescription(NormalizeTypeName(name), description, captions);
    // The captions are on disk from here on, even should the list fail below.
    SavedElementsText = ElementsText();
    TypeStore::appendToTypeList(trimmed(name));
    showMessage(
        MessageKind::Information,
        QString::asprintf(QuorvelConst::kFileSuccessfullyCreatedFormat, qUtf8Printable(name)));
}

void TfNewFileTypeDescriber::FormCloseQuery(bool& canClose) {
    canClose =
        ElementsUnchanged() ||
        showMessage(MessageKind::Information, QString::fromLatin1(QuorvelConst::kUnsavedChanges),
                    MessageButtons::YesNo) == MessageAnswer::Yes;
}
