#pragma once

#include <functional>
#include <QString>

class QWidget;

// Message boxes, the open and save dialogs and the default error report, each with a seam
// through which tests answer them without a person.

enum class MessageKind { Error, Warning, Information };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

struct ShownMessage {
    MessageKind kind;
    QString caption;
    QString text;
    MessageButtons buttons;
    // The answer Enter gives: OK, or of Yes and No, Yes unless asked otherwise.
    MessageAnswer defaultAnswer = MessageAnswer::Ok;
};

// A modal message box centred on the screen, captioned "Error", "Warning" or
// "Information" after its kind; OK is the default button, otherwise Yes, or No
// where a question about something that cannot be undone asks for it.
MessageAnswer showMessage(MessageKind kind, const QString& text,
                          MessageButtons buttons = MessageButtons::Ok,
                          MessageAnswer defaultAnswer = MessageAnswer::Yes);

// The default error report: captioned "Error" as the other error messages are,
// stop icon, OK, and a "." appended when the text's last character sorts after ".".
void showErrorReport(const QString& text);

// The open dialog for text files: all files listed, starting in startDirectory.
// Empty when the user cancels.
QString getOpenFileName(QWidget* parent, const QString& startDirectory);

// The save dialog: all files listed, starting at suggestedPath (a folder and a
// name); it asks before an existing file is replaced. Empty when the user
// cancels.
QString getSaveFileName(QWidget* parent, const QString& suggestedPath);

// Runs a handler; a failure that escapes it is shown by the default error report
// and the handler stops there. No exception gets past this point.
void runHandler(const std::function<void()>& handler);

namespace DialogSeams {
using MessageHandler = std::function<MessageAnswer(const ShownMessage&)>;
using OpenFileHandler = std::function<QString(const QString& startDirectory)>;
using SaveFileHandler = std::function<QString(const QString& suggestedPath)>;
// An empty handler restores the real dialog.
void setMessageHandler(MessageHandler handler);
void setOpenFileHandler(OpenFileHandler handler);
void setSaveFileHandler(SaveFileHandler handler);
} // namespace DialogSeams
