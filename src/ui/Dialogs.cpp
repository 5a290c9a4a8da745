/*
 * Shows message boxes and file choosers, and turns exceptions from user actions into error
 * messages. Each message, whether from showMessage() or showErrorReport(), becomes a ShownMessage
 * that showBox() displays and answers. Before a box or file dialog is built, the handler set
 * through DialogSeams is looked up, and if there is one it answers in the dialog's place.
 * runHandler() is the wrapper for code called from signals and ends in showErrorReport() when that
 * code throws.
 */
#include "ui/Dialogs.h"

#include "platform/PlatformError.h"
#include "ui/WindowPlacement.h"

#include <exception>
#include <new>
#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyle>

namespace {

// The handler is created on first use, so it does not depend on the order in which static objects
// are built. The reference lets the setter replace it; an empty handler means the real dialog is
// used.
DialogSeams::MessageHandler& messageHandler() {
    static DialogSeams::MessageHandler handler;
    return handler;
}

DialogSeams::OpenFileHandler& openFileHandler() {
    static DialogSeams::OpenFileHandler handler;
    return handler;
}

DialogSeams::SaveFileHandler& saveFileHandler() {
    static DialogSeams::SaveFileHandler handler;
    return handler;
}

class CentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    // A text broken into lines of its own keeps them: the box would otherwise
    // wrap them again at about half the screen's width, leaving stray words on
    // lines of their own. The box grows to at most the width of a small screen,
    // or of a larger one less 480 pixels and at most 1000; its icon and margins
    // take about 150 of that. Lines longer than that are left to wrap.
    void keepLines() {
        // The label is found by the object name Qt gives it; without it the box keeps its usual
        // wrapping.
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!label || !screen)
            return;
        // Polishing applies the style's font first, so that the widths are measured in the font
        // that is drawn.
        label->ensurePolished();
        int longest = 0;
        for (const QString& line :
             text().split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n"))))
            longest = std::max(longest, label->fontMetrics().horizontalAdvance(line));
        const int screenWidth = screen->availableGeometry().width();
        // A screen 1920 wide allows a box of 1000 and so lines up to 850; one 1280 wide allows 800
        // and 650; one 1024 wide allows 1024 and 874.
        const int widest = screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
        if (longest <= widest - 150)
            label->setMinimumWidth(longest);
    }

    // A text taller than the screen leaves room for the buttons and the title:
    // it scrolls instead.
    void fitScreen() {
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        auto* grid = qobject_cast<QGridLayout*>(layout());
        if (!label || !grid)
            return;
        // The buttons must be set by now, as their height is part of the size hint. A box of 1200
        // with room for 900 has an excess of 300, so a label 1000 high gets a scroll area of 700,
        // but never less than one line.
        const int excess = sizeHint().height() - roomOnScreen(this).height();
        if (excess <= 0)
            return;
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("helpScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFixedHeight(
            std::max(label->fontMetrics().height(), label->sizeHint().height() - excess));
        // Room for the vertical scroll bar is added to the text's width, because the horizontal
        // bar is switched off and could not reach text that is cut off.
        const int width =
            label->sizeHint().width() + scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // replaceWidget() hands back the layout item that held the label, and the caller has to
        // delete it. The label itself survives and is then owned by the scroll area.
        delete grid->replaceWidget(label, scroll);
        scroll->setWidget(label);
        scroll->setMinimumWidth(width);
    }

protected:
    void showEvent(QShowEvent* event) override {
        // The base class goes first, since it settles the box's size before the position is
        // corrected.
        QMessageBox::showEvent(event);
        keepOnScreen(this);
    }
};

// The order of the steps counts: keepLines() fixes the width, the buttons add their height, and
// only then can fitScreen() measure the excess.
MessageAnswer showBox(const ShownMessage& message) {
    if (const auto& handler = messageHandler())
        return handler(message);
    const QMessageBox::Icon icon = message.kind == MessageKind::Error ? QMessageBox::Critical
                                   : message.kind == MessageKind::Warning
                                       ? QMessageBox::Warning
                                       : QMessageBox::Information;
    CentredMessageBox box(icon, message.caption, message.text, QMessageBox::NoButton,
                          QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.keepLines();
    if (message.buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(message.defaultAnswer == MessageAnswer::No ? QMessageBox::No
                                                                        : QMessageBox::Yes);
        // Escape or closing the window answers No, so a question is not agreed to by dismissing
        // it.
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
    }
    box.fitScreen();
    switch (box.exec()) {
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    default:
        // Any other result also counts as No for a question, and as Ok for a plain message.
        return message.buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
}

// The file dialog, every file listed; empty when the user cancels.
QString chooseFile(QWidget* parent, const QString& start, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, QString(), start);
    // This mode also accepts the name of a file that does not exist yet, which saving needs.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(mode);
    dialog.setNameFilter(QStringLiteral("All files (*)"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString captionFor(MessageKind kind) {
    // Without a default case a compiler can warn when a new kind is not handled; the return after
    // the switch covers the rest.
    switch (kind) {
    case MessageKind::Error:
        return QStringLiteral("Error");
    case MessageKind::Warning:
        return QStringLiteral("Warning");
    case MessageKind::Information:
        break;
    }
    return QStringLiteral("Information");
}

} // namespace

MessageAnswer showMessage(MessageKind kind, const QString& text, MessageButtons buttons,
                          MessageAnswer defaultAnswer) {
    // Makes the default answer fit the buttons: a box with only OK gets Ok whatever was passed,
    // and a question gets Yes unless No was asked for. A message handler sees this adjusted value
    // too.
    const MessageAnswer enter = buttons == MessageButtons::Ok        ? MessageAnswer::Ok
                                : defaultAnswer == MessageAnswer::No ? MessageAnswer::No
                                                                     : MessageAnswer::Yes;
    return showBox({kind, captionFor(kind), text, buttons, enter});
}

void showErrorReport(const QString& text) {
    showBox({MessageKind::Error, captionFor(MessageKind::Error), errorReportText(text),
             MessageButtons::Ok});
}

QString getOpenFileName(QWidget* parent, const QString& startDirectory) {
    if (const auto& handler = openFileHandler())
        return handler(startDirectory);
    return chooseFile(parent, startDirectory, QFileDialog::AcceptOpen);
}

QString getSaveFileName(QWidget* parent, const QString& suggestedPath) {
    if (const auto& handler = saveFileHandler())
        return handler(suggestedPath);
    return chooseFile(parent, suggestedPath, QFileDialog::AcceptSave);
}

// An exception must not travel from a slot into Qt's event loop, so all of them stop here. The
// first matching catch wins, which is why bad_alloc stands before std::exception, its base; after
// it the general text would be shown instead of "Out of memory".
void runHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const PlatformError& error) {
        showErrorReport(error.message());
    } catch (const std::bad_alloc&) {
        showErrorReport(QStringLiteral("Out of memory"));
    } catch (const std::exception& error) {
        // what() returns plain bytes, which are read in the system's local encoding.
        showErrorReport(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        showErrorReport(QStringLiteral("Unexpected failure"));
    }
}

namespace DialogSeams {
// Passing an empty handler brings the real message box back, as showBox() tests it on each call;
// the two setters below work likewise for the file dialogs.
void setMessageHandler(MessageHandler handler) {
    messageHandler() = std::move(handler);
}
void setOpenFileHandler(OpenFileHandler handler) {
    openFileHandler() = std::move(handler);
}
void setSaveFileHandler(SaveFileHandler handler) {
    saveFileHandler() = std::move(handler);
}
} // namespace DialogSeams
