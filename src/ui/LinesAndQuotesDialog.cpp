/*
 * Edits the line counts and quoting of a type description in a modal dialog, on a copy. The
 * constructor keeps the description it is given and loads the boxes from it; description() lays
 * the boxes' values over that copy. ask() ties the two together: it builds the dialog, runs it or
 * the hook, and returns the edited copy on OK and nothing otherwise, so the caller's description
 * is left as it was.
 */
#include "ui/LinesAndQuotesDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>

namespace {

QSpinBox* linesBox(QWidget* parent, int least, int value) {
    auto* box = new QSpinBox(parent);
    box->setRange(least, TypeStore::kMostLines);
    // A count outside the range shows as the nearest one allowed, and description() returns that
    // one. Header lines of 0 become 1, as that box starts at 1.
    box->setValue(std::clamp(value, least, TypeStore::kMostLines));
    return box;
}

// A box of choices, each a character (0: none), showing chosen.
QComboBox* charBox(QWidget* parent, const QList<std::pair<QString, char>>& choices, char chosen) {
    auto* box = new QComboBox(parent);
    for (const auto& [text, c] : choices)
        box->addItem(text, int(c));
    // findData gives -1 for a character that is not among the choices; the first item is then
    // shown, and description() returns that item's character in its place.
    box->setCurrentIndex(std::max(0, box->findData(int(chosen))));
    return box;
}

} // namespace

LinesAndQuotesDialog::LinesAndQuotesDialog(QWidget* parent,
                                           const TypeStore::TypeDescription& description)
    : QDialog(parent), m_description(description), m_skip(linesBox(this, 0, description.skipLines)),
      m_header(linesBox(this, 1, description.headerLines)),
      m_footer(linesBox(this, 0, description.footerLines)),
      m_quote(charBox(
          this,
          {{QStringLiteral("Double quote (\")"), '"'}, {QStringLiteral("Apostrophe (')"), '\''}},
          description.quoting.quote)),
      m_escape(charBox(this,
                       {{QStringLiteral("Doubled (\"\")"), 0},
                        {QStringLiteral("After a backslash (\\\")"), '\\'}},
                       description.quoting.escape)) {
    setWindowTitle(QStringLiteral("Lines and Quotes"));
    m_skip->setAccessibleName(QStringLiteral("Lines Before the Table"));
    m_skip->setToolTip(QStringLiteral("Lines such as a title or a date, left out of the rows"));
    m_header->setAccessibleName(QStringLiteral("Header Lines"));
    m_header->setToolTip(
        description.headerLine
            ? QStringLiteral("The captions come from the last of them")
            : QStringLiteral("Tick \"First line holds captions\" to use a header"));
    // A disabled box still holds its value, so description() hands the header count back even
    // while the type has no header line.
    m_header->setEnabled(description.headerLine);
    m_footer->setAccessibleName(QStringLiteral("Lines After the Table"));
    m_footer->setToolTip(
        QStringLiteral("Lines such as footnotes or a total, left out of the rows"));

    // Both boxes depend on the type having quoted fields. When it has none they are greyed, with a
    // tooltip that names the option to tick, but description() still reads what they show.
    for (QComboBox* box : {m_quote, m_escape}) {
        box->setEnabled(description.quoted);
        if (!description.quoted)
            box->setToolTip(QStringLiteral("Tick \"Fields may be in quotes\" to quote fields"));
    }
    m_quote->setAccessibleName(QStringLiteral("Quote Character"));
    m_escape->setAccessibleName(QStringLiteral("Quotes Inside Quoted Text"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Lines &before the table:"), m_skip);
    form->addRow(QStringLiteral("&Header lines:"), m_header);
    form->addRow(QStringLiteral("Lines &after the table:"), m_footer);
    form->addRow(QStringLiteral("&Quote character:"), m_quote);
    form->addRow(QStringLiteral("Quotes &inside quotes:"), m_escape);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept() and reject() set the result that exec() returns, which ask() tells apart.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

TypeStore::TypeDescription LinesAndQuotesDialog::description() const {
    // Starts from the whole description as it came in, so that the fields without a box here pass
    // through unchanged.
    TypeStore::TypeDescription d = m_description;
    d.skipLines = m_skip->value();
    d.headerLines = m_header->value();
    d.footerLines = m_footer->value();
    // The items carry their characters as int, as charBox stored them, so the way back goes
    // through toInt. The "Doubled" item gives 0, which stands for no escape character.
    d.quoting.quote = char(m_quote->currentData().toInt());
    d.quoting.escape = char(m_escape->currentData().toInt());
    return d;
}

std::optional<TypeStore::TypeDescription>
LinesAndQuotesDialog::ask(QWidget* parent, const TypeStore::TypeDescription& description) {
    LinesAndQuotesDialog dialog(parent, description);
    // A hook that is set takes the place of exec(): the dialog is built and filled but not run,
    // and the hook can work the boxes before description() reads them.
    const bool accepted = hook ? hook(dialog) : dialog.exec() == QDialog::Accepted;
    if (!accepted)
        return std::nullopt;
    return dialog.description();
}
