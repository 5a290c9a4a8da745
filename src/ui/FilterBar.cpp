/*
 * Collects the text, options and column of a row filter and hands them out as a RowFilterQuery.
 * The bar does no filtering and does not hide itself: its buttons, Enter and Esc only emit
 * requests, and whoever receives them reads query() and reports back through setStatus().
 */
#include "ui/FilterBar.h"

#include "ui/ElidedLabel.h"
#include "ui/FindBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

FilterBar::FilterBar(QWidget* parent)
    : QWidget(parent), m_text(new QLineEdit(this)),
      m_matchCase(new QCheckBox(QStringLiteral("Match c&ase"), this)),
      m_pattern(new QCheckBox(QStringLiteral("Regular e&xpression"), this)),
      m_wholeCell(new QCheckBox(QStringLiteral("Whol&e cell"), this)),
      m_column(new QComboBox(this)), m_status(new ElidedLabel(this)) {
    setObjectName(QStringLiteral("filterBar"));
    auto* label = new QLabel(QStringLiteral("F&ilter:"), this);
    label->setBuddy(m_text);
    auto* apply = new QPushButton(QStringLiteral("Appl&y"), this);
    auto* clear = new QPushButton(QStringLiteral("C&lear"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    m_text->setClearButtonEnabled(true);
    m_text->setMinimumWidth(100);
    useColumnBox(m_column);
    layOutBar(this, QMargins(0, 0, 0, 4), {label, m_text, m_column, apply, clear, close},
              {m_matchCase, m_pattern, m_wholeCell, m_status});
    // Sets up the column box with no captions, through the same call that later replaces them.
    setColumns({});
    connect(apply, &QPushButton::clicked, this, &FilterBar::applyRequested);
    connect(m_text, &QLineEdit::returnPressed, this, &FilterBar::applyRequested);
    connect(clear, &QPushButton::clicked, this, &FilterBar::clearRequested);
    connect(close, &QPushButton::clicked, this, &FilterBar::closeRequested);
}

RowFilterQuery FilterBar::query() const {
    // Reads the controls as they stand, including edits that have not been applied yet.
    RowFilterQuery query;
    query.text = m_text->text();
    query.matchCase = m_matchCase->isChecked();
    query.regularExpression = m_pattern->isChecked();
    query.wholeCell = m_wholeCell->isChecked();
    query.column = chosenColumn(m_column);
    return query;
}

// The three check boxes keep their state, so a ticked "Match case" still counts in the next
// query().
void FilterBar::setQuery(const QString& text, int column) {
    m_text->setText(text);
    chooseColumn(m_column, column);
}

// Filling the controls emits no applyRequested, which comes only from the button or Enter; the
// caller has to apply the query itself.
void FilterBar::setQuery(const RowFilterQuery& query) {
    setQuery(query.text, query.column);
    m_matchCase->setChecked(query.matchCase);
    m_pattern->setChecked(query.regularExpression);
    m_wholeCell->setChecked(query.wholeCell);
}

void FilterBar::setColumns(const QStringList& captions) {
    offerColumnsIn(m_column, captions);
}

void FilterBar::open() {
    show();
    m_text->setFocus(Qt::ShortcutFocusReason);
    m_text->selectAll();
}

void FilterBar::setStatus(const QString& text) {
    m_status->setFullText(text);
}

QString FilterBar::status() const {
    // The full text, since the label's own text may be cut to fit.
    return m_status->fullText();
}

void FilterBar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Esc is used up here and does not go on to the parent widget.
        emit closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}
