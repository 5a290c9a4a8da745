/*
 * Builds a bar of search controls and turns their state into a CellQuery. No search runs here: a
 * click or Return only emits a signal, and the listener reads query() and reports back through
 * setBusy, setProgress and setStatus. The column box keeps each column's index as item data, with
 * -1 for all columns; offerColumnsIn, chosenColumn and chooseColumn rely on that and on nothing
 * else of the bar, so they work on any box filled this way.
 */
#include "ui/FindBar.h"

#include "ui/ElidedLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

FindBar::FindBar(QWidget* parent)
    : QWidget(parent), m_text(new QLineEdit(this)),
      m_matchCase(new QCheckBox(QStringLiteral("Match &case"), this)),
      m_wholeCell(new QCheckBox(QStringLiteral("&Whole cell"), this)),
      m_column(new QComboBox(this)), m_next(new QPushButton(QStringLiteral("&Next"), this)),
      m_previous(new QPushButton(QStringLiteral("&Previous"), this)),
      m_progress(new QProgressBar(this)), m_cancel(new QPushButton(QStringLiteral("Cancel"), this)),
      m_status(new ElidedLabel(this)) {
    setObjectName(QStringLiteral("findBar"));
    auto* label = new QLabel(QStringLiteral("&Find:"), this);
    label->setBuddy(m_text);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    m_text->setClearButtonEnabled(true);
    m_text->setMinimumWidth(160);
    useColumnBox(m_column);
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setMaximumWidth(120);
    // The order in the lists counts: layOutBar gives the spare width to the second widget of the
    // first list and the last of the second.
    layOutBar(this, QMargins(0, 4, 0, 0), {label, m_text, m_column, m_next, m_previous, close},
              {m_matchCase, m_wholeCell, m_progress, m_cancel, m_status});
    // Leaves "All Columns" as the only choice until captions are given.
    setColumns({}, {});
    setBusy(false);
    connect(m_next, &QPushButton::clicked, this,
            [this] { emit findRequested(SearchDirection::Forward); });
    connect(m_previous, &QPushButton::clicked, this,
            [this] { emit findRequested(SearchDirection::Backward); });
    connect(m_text, &QLineEdit::returnPressed, this,
            [this] { emit findRequested(SearchDirection::Forward); });
    connect(m_cancel, &QPushButton::clicked, this, &FindBar::cancelRequested);
    connect(close, &QPushButton::clicked, this, [this] {
        hide();
        emit closed();
    });
}

CellQuery FindBar::query() const {
    CellQuery query;
    query.text = m_text->text();
    query.matchCase = m_matchCase->isChecked();
    query.wholeCell = m_wholeCell->isChecked();
    query.column = chosenColumn(m_column);
    return query;
}

void offerColumnsIn(QComboBox* box, const QStringList& captions, const std::vector<int>& columns) {
    // Read before clear(), which drops the choice along with the items.
    const int chosen = chosenColumn(box);
    box->clear();
    box->addItem(QStringLiteral("All Columns"), -1);
    // A column without a caption of its own, or with one another column has
    // too, goes by its number.
    QHash<QString, int> uses;
    // Counts over all captions, offered or not, so a caption shared with a column left out still
    // gets its number.
    for (const QString& caption : captions)
        ++uses[caption];
    // Captions "Name", "" and "Name" become "Column 1: Name", "Column 2" and "Column 3: Name". An
    // index past the captions reads as empty and goes by its number too.
    const auto offer = [&](int c) {
        const QString caption = captions.value(c);
        if (caption.isEmpty())
            box->addItem(QStringLiteral("Column %1").arg(c + 1), c);
        else if (uses.value(caption) > 1)
            box->addItem(QStringLiteral("Column %1: %2").arg(c + 1).arg(caption), c);
        else
            box->addItem(caption, c);
    };
    if (columns.empty()) {
        for (int c = 0; c < captions.size(); ++c)
            offer(c);
    } else {
        for (const int c : columns)
            offer(c);
    }
    // Looks the old choice up by its column index, not its place in the list, so it survives a new
    // order.
    chooseColumn(box, chosen);
}

int chosenColumn(const QComboBox* box) {
    // An empty box has no current data, and toInt() would make that 0, the first column, instead
    // of -1.
    return box->currentIndex() < 0 ? -1 : box->currentData().toInt();
}

void chooseColumn(QComboBox* box, int column) {
    // findData gives -1 for a column not offered; max makes that 0, the place where offerColumnsIn
    // puts "All Columns".
    box->setCurrentIndex(std::max(0, box->findData(column)));
}

void layOutBar(QWidget* bar, const QMargins& margins, const QList<QWidget*>& first,
               const QList<QWidget*>& second) {
    auto* rows = new QVBoxLayout(bar);
    rows->setContentsMargins(margins);
    rows->setSpacing(2);
    // A first list with fewer than two widgets stretches nothing, as value(1) is then null; the
    // second must not be empty, since last() needs a widget.
    for (const QList<QWidget*>* widgets : {&first, &second}) {
        auto* row = new QHBoxLayout;
        rows->addLayout(row);
        // The text box in the first row, the message in the second take what is left.
        const QWidget* stretched = widgets == &first ? first.value(1) : second.last();
        for (QWidget* widget : *widgets)
            row->addWidget(widget, widget == stretched ? 1 : 0);
    }
}

void useColumnBox(QComboBox* box) {
    // A long caption does not widen the bar; the list shows it whole.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
}

void FindBar::setColumns(const QStringList& captions, const std::vector<int>& columns) {
    offerColumnsIn(m_column, captions, columns);
}

void FindBar::open() {
    show();
    m_text->setFocus(Qt::ShortcutFocusReason);
    m_text->selectAll();
}

void FindBar::setStatus(const QString& text) {
    m_status->setFullText(text);
}

QString FindBar::status() const {
    return m_status->fullText();
}

void FindBar::setBusy(bool busy) {
    m_progress->setVisible(busy);
    m_cancel->setVisible(busy);
    // Reset on both start and end, so no search begins with the progress of the one before.
    m_progress->setValue(0);
}

void FindBar::setProgress(int permille) {
    m_progress->setValue(permille);
}

void FindBar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        emit closed();
        // The event stays accepted, so Escape does not go on to the parent widget.
        return;
    }
    QWidget::keyPressEvent(event);
}
