#pragma once

#include <QValidator>

class QKeyEvent;

// What the describer's name box lets in. A type name is made of ASCII letters,
// digits and "_" only (isTypeNameCharacter, core/types/TypeStore.h), so that the list entry,
// the description file's name and the duplicate check always agree and no path
// separator or dot can reach the file name.
namespace TypeNameInput {

// Drops every other character from whatever enters the box: typed, pasted or
// dropped.
class Filter : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// Whether key goes on to the box: keys that edit or move, and name characters;
// not Return or Enter, nor keys that type a control character.
bool keyAccepted(const QKeyEvent& key);

} // namespace TypeNameInput
