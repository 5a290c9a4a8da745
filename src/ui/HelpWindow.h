#pragma once

#include "ui/FormDialog.h"

#include <QString>

class QPlainTextEdit;
class QPushButton;

// A long text to read, such as Help's: shown whole in a read-only box that
// scrolls, in a window no larger than the screen's room, with an OK button.
class HelpWindow : public FormDialog {
    Q_OBJECT
public:
    HelpWindow(const QString& title, const QString& text, QWidget* parent = nullptr);

    // Its lines are kept: the window is as wide as the longest needs, where the
    // screen has the room, and as high as kDesignedLines lines.
    static constexpr int kDesignedLines = 36;

    QPlainTextEdit* textBox() const { return m_text; }
    QPushButton* okButton() const { return m_ok; }

private:
    QPlainTextEdit* m_text;
    QPushButton* m_ok;
};

// Shows text in a HelpWindow, modally; returns when it has closed.
void showHelpWindow(const QString& title, const QString& text);
