/*
 * Builds an application-modal window around a read-only text box and sizes it from the text before
 * it is first shown. The constructor fills the box, measures the longest line in the box's own
 * font and asks for that width and kDesignedLines lines of height, cut to what roomOnScreen gives.
 * showHelpWindow keeps such a window on the stack and blocks in exec() until it is closed.
 */
#include "ui/HelpWindow.h"

#include "ui/WindowPlacement.h"

#include <algorithm>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

HelpWindow::HelpWindow(const QString& title, const QString& text, QWidget* parent)
    : FormDialog(parent), m_text(new QPlainTextEdit(this)) {
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    m_text->setObjectName(QStringLiteral("helpText"));
    m_text->setReadOnly(true);
    // Comes after setReadOnly, which sets interaction flags of its own and would replace these.
    m_text->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setBackgroundVisible(false);
    m_text->setAccessibleName(title);
    m_text->setPlainText(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(buttons);

    // The lines as written, each whole, the box's scroll bar beside them.
    const QFontMetrics metrics = m_text->fontMetrics();
    int longest = 0;
    // The two-character break stands first in the pattern, so that "\r\n" matches as one break and
    // not as two.
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n"))))
        longest = std::max(longest, metrics.horizontalAdvance(line));
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The document's margin lies on both sides of the text. A longest line of 600 pixels with a
    // margin of 4 and a scroll bar of 16 gives 600 + 8 + 16 + 4 = 628.
    const int textWidth = longest + 2 * int(m_text->document()->documentMargin()) + scrollBar + 4;
    const QMargins margins = layout->contentsMargins();
    const QSize wanted(textWidth + margins.left() + margins.right(),
                       kDesignedLines * metrics.lineSpacing() + buttons->sizeHint().height() +
                           layout->spacing() + margins.top() + margins.bottom());
    resize(wanted.boundedTo(roomOnScreen(this)));
    // Keys scroll the text; Enter and Esc close the window.
    m_text->setFocus();
}

void showHelpWindow(const QString& title, const QString& text) {
    HelpWindow window(title, text, QApplication::activeWindow());
    window.exec();
}
