#include "ui/TypeNameInput.h"

#include "core/types/TypeStore.h"

#include <QKeyEvent>

namespace TypeNameInput {

namespace {

// Keys that type a control character: Ctrl with a letter or with one of
// "@[\]^_", and Ctrl+Backspace.
bool typesControlCharacter(const QKeyEvent& key) {
    if (!(key.modifiers() & Qt::ControlModifier))
        return false;
    const int k = key.key();
    return (k >= Qt::Key_At && k <= Qt::Key_Underscore) || k == Qt::Key_Backspace;
}

} // namespace

QValidator::State Filter::validate(QString& input, int& pos) const {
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

bool keyAccepted(const QKeyEvent& key) {
    // What a paste brings is filtered like typed text (Filter).
    if (key.matches(QKeySequence::Paste))
        return true;
    if (typesControlCharacter(key))
        return false;
    switch (key.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape: // closes the dialog
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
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

} // namespace TypeNameInput
