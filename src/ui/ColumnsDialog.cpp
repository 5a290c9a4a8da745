/*
 * Lets the user tick which columns a grid shows. ask() builds the dialog from the caller's list,
 * runs it and returns one flag per column number, or nothing. The choice is held in the list's
 * ticks alone: filtering hides rows without touching them, and ticksChanged() decides from them
 * whether OK can be pressed.
 */
#include "ui/ColumnsDialog.h"

#include <algorithm>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// A column without a caption goes by its number.
QString shownName(const ColumnsDialog::Column& column) {
    return column.caption.isEmpty() ? QStringLiteral("Column %1").arg(column.column + 1)
                                    : column.caption;
}

} // namespace

ColumnsDialog::ColumnsDialog(QWidget* parent, const std::vector<Column>& columns)
    : QDialog(parent), m_filter(new QLineEdit(this)), m_list(new QListWidget(this)),
      m_showAll(new QPushButton(QStringLiteral("Show &All"), this)) {
    setWindowTitle(QStringLiteral("Columns"));
    m_filter->setPlaceholderText(QStringLiteral("Filter the captions"));
    m_filter->setClearButtonEnabled(true);
    auto* label = new QLabel(QStringLiteral("&Columns shown:"), this);
    label->setBuddy(m_list);
    for (const Column& column : columns) {
        auto* item = new QListWidgetItem(shownName(column), m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(column.hidden ? Qt::Unchecked : Qt::Checked);
        // The row only tells the place on screen, so the column number travels with the item.
        item->setData(Qt::UserRole, column.column);
        // Columns may come in any order: 4, 0, 2 makes m_columns 5, enough to index by the highest
        // number.
        m_columns = std::max(m_columns, column.column + 1);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The reset role places the button in the row without making it accept or reject the dialog.
    buttons->addButton(m_showAll, QDialogButtonBox::ResetRole);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_filter, &QLineEdit::textChanged, this, &ColumnsDialog::filter);
    // Connected once the items are filled and m_ok is set, because ticksChanged() uses m_ok; the
    // call at the end of the constructor sets the first state.
    connect(m_list, &QListWidget::itemChanged, this, &ColumnsDialog::ticksChanged);
    connect(m_showAll, &QPushButton::clicked, this, [this] {
        // Rows hidden by the filter are ticked as well.
        for (int i = 0; i < m_list->count(); ++i)
            m_list->item(i)->setCheckState(Qt::Checked);
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_filter);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    ticksChanged();
}

std::vector<bool> ColumnsDialog::hidden() const {
    // Numbers missing from the list stay false: for columns 4, 0, 2 the flags of 1 and 3 read as
    // shown.
    std::vector<bool> hidden(std::size_t(m_columns), false);
    for (int i = 0; i < m_list->count(); ++i) {
        const QListWidgetItem* item = m_list->item(i);
        hidden[std::size_t(item->data(Qt::UserRole).toInt())] = item->checkState() != Qt::Checked;
    }
    return hidden;
}

void ColumnsDialog::filter(const QString& text) {
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        // Every name contains the empty text, so clearing the box brings all rows back.
        item->setHidden(!item->text().contains(text, Qt::CaseInsensitive));
    }
}

void ColumnsDialog::ticksChanged() {
    bool any = false;
    for (int i = 0; i < m_list->count() && !any; ++i)
        any = m_list->item(i)->checkState() == Qt::Checked;
    m_ok->setEnabled(any);
    m_ok->setToolTip(any ? QString() : QStringLiteral("At least one column stays shown"));
}

std::optional<std::vector<bool>> ColumnsDialog::ask(QWidget* parent,
                                                    const std::vector<Column>& columns) {
    ColumnsDialog dialog(parent, columns);
    const bool accepted = hook ? hook(dialog) : dialog.exec() == QDialog::Accepted;
    // A hook can answer true with no box ticked, so the state of OK is checked as well.
    if (!accepted || !dialog.okButton()->isEnabled())
        return std::nullopt;
    return dialog.hidden();
}
