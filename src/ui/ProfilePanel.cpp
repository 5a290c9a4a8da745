/*
 * Builds the panel's widgets once and refills them for each profile. showProfile() copies the
 * profile into m_profile, writes the facts, then calls showChart() and showValues(), which read
 * that copy. The click handlers read it too, so it has to match what is on screen. Facts are
 * looked up by object name rather than kept in members, so their labels must exist before clear()
 * or showProfile() runs; the constructor therefore calls clear() last.
 */
#include "ui/ProfilePanel.h"

#include "ui/ProfileChart.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Each name is the row's label and, with "fact" in front, the object name of its value. setFact()
// uses the label it finds without a check, so the names passed to it must match these exactly.
const QStringList kFacts = {"Holds",   "Empty", "Distinct", "Minimum",
                            "Maximum", "Mean",  "Quartiles"};

// A list cell that sorts by a number of its own rather than by its text.
class NumberItem : public QTableWidgetItem {
public:
    // The number is kept beside the shown text, which may have group separators: as text "1,000"
    // would sort before "999".
    NumberItem(const QString& text, double number) : QTableWidgetItem(text) {
        setData(Qt::UserRole, number);
        setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // The table's sorting calls this for two cells of one column, so other has to hold a number
    // under the same role. Columns 1 and 2 are filled with NumberItem throughout.
    bool operator<(const QTableWidgetItem& other) const override {
        return data(Qt::UserRole).toDouble() < other.data(Qt::UserRole).toDouble();
    }
};

// A whole of zero gives 0.0 instead of a division by zero; 1 of 8 gives 12.5.
QString share(std::uint64_t part, std::uint64_t whole) {
    return QLocale().toString(whole ? 100.0 * double(part) / double(whole) : 0.0, 'f', 1) +
           QStringLiteral(" %");
}

QString shownValue(const ColumnProfile& profile, double value) {
    // Whole numbers are written out in full, rounded, so a quartile of 2.5 in an integer column
    // shows as 3. The limit keeps the value well within qint64; larger ones, and NaN, go to
    // valueText().
    if (profile.kind == CellKind::Integer && std::abs(value) < 1e15)
        return QLocale::c().toString(qint64(std::llround(value)));
    return valueText(profile.kind, value);
}

} // namespace

ProfilePanel::ProfilePanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("profilePanel"));
    setFrameShape(QFrame::StyledPanel);
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_title = new QLabel(this);
    m_title->setWordWrap(true);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btnCloseProfile"));
    connect(close, &QPushButton::clicked, this, &ProfilePanel::closeRequested);
    top->addWidget(m_title, 1);
    top->addWidget(close, 0, Qt::AlignTop);
    outer->addLayout(top);

    // The title and the Close button stay outside the scroll area, so they remain in view however
    // far the body is scrolled.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The body is kept to the width of the viewport, so long texts have to wrap: hence the word
    // wrap on the labels in it.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    m_rows = new QLabel(body);
    m_rows->setWordWrap(true);
    layout->addWidget(m_rows);
    auto* outdated = new QHBoxLayout;
    m_outdated = new QLabel(QStringLiteral("The rows shown have changed since."), body);
    m_outdated->setWordWrap(true);
    m_again = new QPushButton(QStringLiteral("Profile &Again"), body);
    m_again->setObjectName(QStringLiteral("btnProfileAgain"));
    connect(m_again, &QPushButton::clicked, this, &ProfilePanel::againRequested);
    outdated->addWidget(m_outdated, 1);
    outdated->addWidget(m_again);
    layout->addLayout(outdated);
    m_facts = new QFormLayout;
    m_facts->setRowWrapPolicy(QFormLayout::WrapLongRows);
    // The order of kFacts is the order of the rows on screen.
    for (const QString& name : kFacts)
        addFact(name);
    layout->addLayout(m_facts);
    m_chartTitle = new QLabel(body);
    m_chartTitle->setWordWrap(true);
    layout->addWidget(m_chartTitle);
    m_chart = new ProfileChart(body);
    m_chart->setObjectName(QStringLiteral("profileChart"));
    layout->addWidget(m_chart);
    m_listTitle = new QLabel(body);
    m_listTitle->setWordWrap(true);
    layout->addWidget(m_listTitle);
    m_values = new QTableWidget(0, 3, body);
    m_values->setObjectName(QStringLiteral("profileValues"));
    m_values->setHorizontalHeaderLabels({"Value", "Count", "Share"});
    m_values->verticalHeader()->hide();
    m_values->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_values->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_values->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_values->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_values->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_values->setMinimumHeight(fontMetrics().height() * 12);
    m_values->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_values, 1);
    // The body's layout has to be in place before the scroll area takes the widget.
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    // The bars of the top values are made from m_profile.top in the same order, so a bar's index
    // is that of its value. An index past the end is ignored.
    connect(m_chart, &ProfileChart::barClicked, this, [this](int bar) {
        if (bar < int(m_profile.top.size()))
            emit valueChosen(m_profile.column, m_profile.top[std::size_t(bar)].value);
    });
    // A click in any column chooses the row's value. It is read from the first cell's data: the
    // row number is no index into the profile once the list is sorted, and the cell's text may be
    // "(empty)".
    connect(m_values, &QTableWidget::cellClicked, this, [this](int row, int) {
        if (const QTableWidgetItem* item = m_values->item(row, 0))
            emit valueChosen(m_profile.column, item->data(Qt::UserRole).toString());
    });
    clear();
}

// The label has no parent until m_facts joins the body's layout, so findChild() reaches it only
// from then on.
void ProfilePanel::addFact(const QString& name) {
    auto* value = new QLabel;
    value->setObjectName(QStringLiteral("fact") + name);
    value->setWordWrap(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_facts->addRow(name + QLatin1Char(':'), value);
}

// An empty text hides the value and its label together, so a fact that does not apply leaves no
// bare caption behind.
void ProfilePanel::setFact(const QString& name, const QString& text) {
    auto* value = findChild<QLabel*>(QStringLiteral("fact") + name);
    value->setText(text);
    value->setVisible(!text.isEmpty());
    m_facts->labelForField(value)->setVisible(!text.isEmpty());
}

QString ProfilePanel::fact(const QString& name) const {
    const auto* value = findChild<QLabel*>(QStringLiteral("fact") + name);
    // isHidden() tells whether setFact() hid the label itself; isVisible() would also be false
    // while the whole panel is not on screen.
    return value && !value->isHidden() ? value->text() : QString();
}

void ProfilePanel::clear() {
    // With an empty profile no stale value is left for a click to choose.
    m_profile = ColumnProfile();
    m_title->setText(QStringLiteral("Column profile"));
    m_rows->setText(QStringLiteral("Nothing profiled yet."));
    for (const QString& name : kFacts)
        setFact(name, {});
    m_chartTitle->clear();
    m_chart->clear();
    m_listTitle->clear();
    m_values->setRowCount(0);
    setOutdated(false);
}

void ProfilePanel::setOutdated(bool outdated) {
    m_outdated->setVisible(outdated);
    m_again->setVisible(outdated);
}

void ProfilePanel::showProfile(const ColumnProfile& profile, const QString& caption,
                               std::size_t rows, bool filtered) {
    // Copied first, since showChart(), showValues() and shownValue() for the bins work from
    // m_profile, not from the argument.
    m_profile = profile;
    const QLocale locale;
    m_title->setText(QStringLiteral("Column profile: %1").arg(caption));
    m_rows->setText(
        filtered
            ? QStringLiteral("Of the %L1 rows shown, those the filter keeps.").arg(qulonglong(rows))
            : QStringLiteral("Of all %L1 rows shown.").arg(qulonglong(rows)));
    // The subtraction is unsigned, so it relies on empty being no more than cells.
    const std::uint64_t filled = profile.cells - profile.empty;
    QString holds = kindName(profile.kind);
    // The share is of the filled cells, not of all: 4 misfits in 100 cells of which 20 are empty
    // make 5.0 %.
    if (profile.misfits > 0)
        holds += QStringLiteral("; %L1 cells (%2) are not")
                     .arg(profile.misfits)
                     .arg(share(profile.misfits, filled));
    setFact("Holds", holds);
    setFact("Empty",
            QStringLiteral("%L1 (%2)").arg(profile.empty).arg(share(profile.empty, profile.cells)));
    // The margin is three standard errors in per cent: an error of 0.01 would show as 3.0.
    setFact("Distinct",
            profile.distinctEstimated
                ? QStringLiteral("about %L1 (estimated, within %2 % or so)")
                      .arg(profile.distinct)
                      .arg(locale.toString(300 * DistinctEstimate::kStandardError, 'f', 1))
                : QStringLiteral("%L1").arg(profile.distinct));
    setFact("Minimum", profile.minimum);
    setFact("Maximum", profile.maximum);
    // A column without a mean passes an empty text, which hides the row. The same goes for the
    // quartiles below.
    setFact("Mean", profile.mean ? locale.toString(*profile.mean, 'g', 8) : QString());
    QString quartiles;
    if (profile.quartiles) {
        QStringList parts;
        for (const double q : *profile.quartiles)
            parts << shownValue(profile, q);
        quartiles = parts.join(QStringLiteral(" · ")) +
                    (profile.sampled ? QStringLiteral(" (from a sample)") : QString());
    }
    setFact("Quartiles", quartiles);
    showChart();
    showValues();
    setOutdated(false);
}

void ProfilePanel::showChart() {
    std::vector<ProfileChart::Bar> bars;
    // Bins take precedence over the top values. The test also makes front() and back() below
    // valid.
    if (!m_profile.histogram.empty()) {
        for (const HistogramBin& bin : m_profile.histogram)
            bars.push_back(
                {QStringLiteral("%1 to %2")
                     .arg(shownValue(m_profile, bin.from), shownValue(m_profile, bin.to)),
                 double(bin.count)});
        m_chartTitle->setText(m_profile.sampled
                                  ? QStringLiteral("How the values spread (from a sample):")
                                  : QStringLiteral("How the values spread:"));
        // The ends named below the chart are the start of the first bin and the end of the last,
        // so the bins have to come in ascending order.
        m_chart->setBars(ProfileChart::Shape::Histogram, std::move(bars),
                         shownValue(m_profile, m_profile.histogram.front().from),
                         shownValue(m_profile, m_profile.histogram.back().to));
        return;
    }
    for (const ValueCount& value : m_profile.top)
        bars.push_back({value.value, double(value.count)});
    m_chartTitle->setText(QStringLiteral("The most frequent values (click one to filter by it):"));
    m_chart->setBars(ProfileChart::Shape::TopValues, std::move(bars));
}

void ProfilePanel::showValues() {
    // The complete list is used when there is one, the top values otherwise. This is a reference
    // into m_profile, which must not change while the rows are filled.
    const std::vector<ValueCount>& values = m_profile.all.empty() ? m_profile.top : m_profile.all;
    if (m_profile.all.empty())
        m_listTitle->setText(m_profile.countsExact
                                 ? QStringLiteral("The %1 most frequent values:").arg(values.size())
                                 : QStringLiteral("Frequent values (too many to count them all):"));
    else
        m_listTitle->setText(QStringLiteral("Every value (click one to filter by it):"));
    // With sorting on, setting a cell of the sort column could move its row at once, and the
    // remaining cells would land in another row.
    m_values->setSortingEnabled(false);
    m_values->setRowCount(int(values.size()));
    for (int row = 0; row < int(values.size()); ++row) {
        const ValueCount& value = values[std::size_t(row)];
        auto* item =
            new QTableWidgetItem(value.value.isEmpty() ? QStringLiteral("(empty)") : value.value);
        // The real value, which the click handler reads; for an empty one the text shown is only a
        // placeholder.
        item->setData(Qt::UserRole, value.value);
        item->setToolTip(value.value);
        m_values->setItem(row, 0, item);
        m_values->setItem(
            row, 1,
            new NumberItem(QLocale().toString(qulonglong(value.count)), double(value.count)));
        // Sorts by the count rather than the rounded percentage, so two shares that both read 0.1
        // % still come in the right order.
        m_values->setItem(row, 2,
                          new NumberItem(share(value.count, m_profile.cells), double(value.count)));
    }
    m_values->setSortingEnabled(true);
    // Each new profile starts with the most frequent value on top, whatever column the user had
    // sorted by before.
    m_values->sortItems(1, Qt::DescendingOrder);
}
