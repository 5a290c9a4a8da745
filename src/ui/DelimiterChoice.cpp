/*
 * Translates between a delimiter and the text a combo box shows for it, and limits what can be
 * typed there. setUp() fills the list and installs DelimiterFilter, which uses textOf() to turn
 * whitespace into its word. delimiterOf() goes the other way when the text is read back.
 */
#include "ui/DelimiterChoice.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QValidator>
#include <utility>

namespace DelimiterChoice {

namespace {

const QString kTabWord = QStringLiteral("Tab");
const QString kSpaceWord = QStringLiteral("Space");

bool isWord(const QString& text, const QString& word) {
    return text.compare(word, Qt::CaseInsensitive) == 0;
}

// More than one character of "Tab" or "Space", not the whole word.
bool beginsWord(const QString& text) {
    // A single "T" or "S" is a delimiter in its own right and does not count as begun; "Ta" and
    // "sp" do, "Tx" does not.
    return text.size() > 1 && !isWord(text, kTabWord) && !isWord(text, kSpaceWord) &&
           (kTabWord.startsWith(text, Qt::CaseInsensitive) ||
            kSpaceWord.startsWith(text, Qt::CaseInsensitive));
}

class DelimiterFilter : public QValidator {
public:
    using QValidator::QValidator;

    // Typing "Tab" goes from Acceptable at "T" through Intermediate at "Ta" to Acceptable again,
    // while "Tx" is Invalid and refused. A control character other than the tab is Invalid too.
    State validate(QString& input, int& pos) const override {
        if (input == u"\t" || input == u" ") {
            input = textOf(input);
            pos = int(input.size());
            return Acceptable;
        }
        if (input.isEmpty() || (input.size() == 1 && input[0] > u' ' && input[0] != u'\x7f'))
            return Acceptable;
        if (isWord(input, kTabWord) || isWord(input, kSpaceWord))
            return Acceptable;
        return beginsWord(input) ? Intermediate : Invalid;
    }
};

} // namespace

// The box must be editable beforehand, since the completer and the validator belong to its line
// edit.
void setUp(QComboBox* box) {
    // The list names the characters; a chosen one shows as itself.
    const std::pair<QString, QString> items[] = {
        {kTabWord, kTabWord},
        {kSpaceWord, kSpaceWord},
        {QStringLiteral(",   comma"), QStringLiteral(",")},
        {QStringLiteral(";   semicolon"), QStringLiteral(";")},
        {QStringLiteral("|   vertical bar"), QStringLiteral("|")},
        {QStringLiteral(":   colon"), QStringLiteral(":")},
    };
    for (const auto& [name, shown] : items)
        box->addItem(name, shown);
    // Picking the comma entry leaves just "," in the box; index -1 stands for no entry and is
    // skipped.
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [box](int index) {
        if (index >= 0)
            box->setEditText(box->itemData(index).toString());
    });
    box->view()->setMinimumWidth(box->view()->sizeHintForColumn(0) + 2 * box->view()->frameWidth() +
                                 8);
    box->setCurrentIndex(-1);
    // Inline completion would turn a typed "T" into "Tab".
    box->setCompleter(nullptr);
    box->setValidator(new DelimiterFilter(box));
}

QString delimiterOf(const QString& text) {
    if (isWord(text, kTabWord))
        return QStringLiteral("\t");
    if (isWord(text, kSpaceWord))
        return QStringLiteral(" ");
    // "Spa" gives an empty result rather than a delimiter of three letters.
    return beginsWord(text) ? QString() : text;
}

QString textOf(const QString& delimiter) {
    return delimiter == u"\t" ? kTabWord : delimiter == u" " ? kSpaceWord : delimiter;
}

} // namespace DelimiterChoice
