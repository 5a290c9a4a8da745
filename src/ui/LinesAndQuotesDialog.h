#pragma once

#include "core/types/TypeStore.h"

#include <functional>
#include <optional>
#include <QDialog>

class QComboBox;
class QSpinBox;

// The parts of a file type that most files leave at their defaults, asked for
// in a small window of their own so that the describer keeps its designed
// form: the lines before the table (a title, a date), how many lines its header
// has, the lines after it (footnotes, a total), and for quoted fields the quote
// character and how a quote is written inside quotes.
class LinesAndQuotesDialog : public QDialog {
    Q_OBJECT
public:
    LinesAndQuotesDialog(QWidget* parent, const TypeStore::TypeDescription& description);

    // The description shown with what the boxes now say.
    TypeStore::TypeDescription description() const;

    QSpinBox* skipLinesBox() const { return m_skip; }
    QSpinBox* headerLinesBox() const { return m_header; }
    QSpinBox* footerLinesBox() const { return m_footer; }
    QComboBox* quoteBox() const { return m_quote; }
    QComboBox* escapeBox() const { return m_escape; }

    // Shows the dialog (or hands it to the hook); the description as changed,
    // or nothing when the user cancels.
    static std::optional<TypeStore::TypeDescription>
    ask(QWidget* parent, const TypeStore::TypeDescription& description);
    // Works the dialog in place of a user, as tests do; true for OK.
    static inline std::function<bool(LinesAndQuotesDialog&)> hook;

private:
    TypeStore::TypeDescription m_description;
    QSpinBox* m_skip;
    QSpinBox* m_header;
    QSpinBox* m_footer;
    QComboBox* m_quote;
    QComboBox* m_escape;
};
