/*
 * Controls how a grid's columns are shown: order and hiding live in the grid's header, while the
 * frozen count lives in m_frozen and is clamped again when columns are hidden or their number
 * changes. Edits by menu, dialog or dragging end in the changed signal, and a handler connected in
 * the constructor answers it by storing the arrangement under m_typeName. Putting an arrangement
 * back runs with m_arranging set, so its many small header changes lead to one signal at the end.
 * Column numbers are the header's logical indexes, whereas places count from the left.
 */
#include "ui/ColumnLayout.h"

#include "ui/CaptionMenu.h"
#include "ui/ColumnsDialog.h"
#include "ui/Dialogs.h"
#include "ui/GridModel.h"

#include <algorithm>
#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QScopedValueRollback>
#include <QTableView>

ColumnLayout::ColumnLayout(QTableView* grid, const GridModel* model)
    : QObject(grid), m_grid(grid), m_model(model) {
    QHeaderView* captions = header();
    captions->setSectionsMovable(true);
    captions->setFirstSectionMovable(true);
    // arrange() moves sections one at a time and would otherwise report, and store, each half-done
    // order.
    connect(captions, &QHeaderView::sectionMoved, this, [this] {
        if (!m_arranging)
            emit changed();
    });
    // Nothing is stored while m_typeName is empty, which arrangeFor() relies on while it switches
    // types.
    connect(this, &ColumnLayout::changed, this, [this] {
        if (!m_typeName.isEmpty())
            Settings::setColumnArrangement(m_typeName, arrangement());
    });
    // Columns come and go with the type: a new one is shown, at its end.
    connect(captions, &QHeaderView::sectionCountChanged, this, [this] {
        // Going from 10 columns to 3 with 5 frozen leaves 2 frozen. This handler sends no signal,
        // so it does not cause the stored arrangement to be rewritten.
        if (!m_arranging)
            keepFrozenShown();
    });
}

void ColumnLayout::offerIn(CaptionMenu* menu) {
    menu->addPart([this](QMenu& menu, int column) {
        const auto add = [this, &menu](const QString& text, bool enabled,
                                       const std::function<void()>& handler) {
            QAction* action = menu.addAction(text);
            action->setEnabled(enabled);
            // The handler is copied into the connection, because the argument of add is gone by
            // the time the user picks the entry.
            connect(action, &QAction::triggered, this, [handler] { runHandler(handler); });
        };
        const int shown = int(shownColumns().size());
        const int place = shownPlace(column);
        add(QStringLiteral("&Hide Column"), shown > 1 && place >= 0,
            [this, column] { hide(column); });
        add(QStringLiteral("Co&lumns..."), true, [this] { chooseShown(); });
        add(QStringLiteral("&Show All Columns"), shown < columnCount(), [this] { showAll(); });
        menu.addSeparator();
        // With 3 columns shown the entry is enabled at places 0 and 1; freezing up to place 2
        // would leave nothing to scroll.
        add(QStringLiteral("&Freeze Columns Up to Here"), place >= 0 && place + 1 < shown,
            [this, place] { freeze(place + 1); });
        add(QStringLiteral("&Unfreeze Columns"), m_frozen > 0, [this] { freeze(0); });
    });
}

void ColumnLayout::chooseShown() {
    std::vector<ColumnsDialog::Column> columns;
    const QHeaderView* captions = header();
    // The list follows the order on screen, but each entry carries its column number, so the
    // answer is indexed by column and fits setHidden() as it is.
    for (int place = 0; place < captions->count(); ++place) {
        const int column = captions->logicalIndex(place);
        columns.push_back({column, m_model->caption(column), captions->isSectionHidden(column)});
    }
    if (const auto hidden = ColumnsDialog::ask(m_grid->window(), columns))
        setHidden(*hidden);
}

QHeaderView* ColumnLayout::header() const {
    return m_grid->horizontalHeader();
}

int ColumnLayout::columnCount() const {
    return header()->count();
}

std::vector<int> ColumnLayout::shownColumns() const {
    const QHeaderView* captions = header();
    std::vector<int> shown;
    for (int place = 0; place < captions->count(); ++place) {
        const int column = captions->logicalIndex(place);
        if (!captions->isSectionHidden(column))
            shown.push_back(column);
    }
    return shown;
}

// Sorting brings the columns into file order; then a column directly after the last run's end
// extends that run, and another one starts a new run. With columns shown as 4, 0, 1, 2, the
// stretch from 4 to 1 holds 4, 0, 1 and gives (0, 1) and (4, 4). The ends may be given in either
// order.
std::vector<std::pair<int, int>> ColumnLayout::runsBetween(int from, int to) const {
    const int a = shownPlace(from);
    const int b = shownPlace(to);
    if (a < 0 || b < 0)
        return {{std::min(from, to), std::max(from, to)}};
    const std::vector<int> shown = shownColumns();
    std::vector<int> columns(shown.begin() + std::min(a, b), shown.begin() + std::max(a, b) + 1);
    std::sort(columns.begin(), columns.end());
    std::vector<std::pair<int, int>> runs;
    for (const int column : columns) {
        if (!runs.empty() && runs.back().second + 1 == column)
            runs.back().second = column;
        else
            runs.emplace_back(column, column);
    }
    return runs;
}

// Counts the shown sections to the left of the column. With the order 2, 0, 1 and column 0 hidden,
// column 1 has visual index 2 but shown place 1. A number out of range gives -1 too.
int ColumnLayout::shownPlace(int column) const {
    const QHeaderView* captions = header();
    if (column < 0 || column >= captions->count() || captions->isSectionHidden(column))
        return -1;
    const int visual = captions->visualIndex(column);
    int place = 0;
    for (int v = 0; v < visual; ++v)
        place += captions->isSectionHidden(captions->logicalIndex(v)) ? 0 : 1;
    return place;
}

// One walk over shownColumns() fills in all places; calling shownPlace() per column would walk the
// header again each time.
std::vector<int> ColumnLayout::shownPlaces() const {
    std::vector<int> places(std::size_t(columnCount()), -1);
    int place = 0;
    for (const int column : shownColumns())
        places[std::size_t(column)] = place++;
    return places;
}

bool ColumnLayout::isHidden(int column) const {
    return header()->isSectionHidden(column);
}

void ColumnLayout::hide(int column) {
    if (isHidden(column) || shownColumns().size() <= 1)
        return;
    header()->hideSection(column);
    keepFrozenShown();
    emit changed();
}

void ColumnLayout::showAll() {
    setHidden({});
}

void ColumnLayout::setHidden(const std::vector<bool>& hidden) {
    QHeaderView* captions = header();
    const int count = captions->count();
    // The marks are fitted to the header's size: columns beyond a short list are shown and surplus
    // marks are ignored. An empty list therefore shows everything, which is how showAll() works.
    std::vector<bool> hide(std::size_t(count), false);
    for (int c = 0; c < count && c < int(hidden.size()); ++c)
        hide[std::size_t(c)] = hidden[std::size_t(c)];
    // One column stays: the first as shown.
    if (count > 0 && std::count(hide.begin(), hide.end(), false) == 0)
        hide[std::size_t(captions->logicalIndex(0))] = false;
    for (int c = 0; c < count; ++c) {
        if (hide[std::size_t(c)] != captions->isSectionHidden(c))
            captions->setSectionHidden(c, hide[std::size_t(c)]);
    }
    keepFrozenShown();
    // arrange() sends the signal itself once its guard has ended.
    if (!m_arranging)
        emit changed();
}

void ColumnLayout::freeze(int count) {
    m_frozen = std::max(0, count);
    keepFrozenShown();
    emit changed();
}

// With 5 columns shown, freeze(9) ends at 4. The inner max keeps the upper bound at 0 when no
// column is shown, since clamp must not get an upper bound below the lower one.
void ColumnLayout::keepFrozenShown() {
    // At least one column is left to scroll.
    m_frozen = std::clamp(m_frozen, 0, std::max(0, int(shownColumns().size()) - 1));
}

ColumnLayout::Arrangement ColumnLayout::arrangement() const {
    const QHeaderView* captions = header();
    Arrangement arrangement;
    // Hidden columns are part of the order as well, so one that is shown again later returns to
    // its old place.
    for (int place = 0; place < captions->count(); ++place)
        arrangement.order.push_back(captions->logicalIndex(place));
    for (int c = 0; c < captions->count(); ++c) {
        if (captions->isSectionHidden(c))
            arrangement.hidden.push_back(c);
    }
    arrangement.frozen = m_frozen;
    return arrangement;
}

void ColumnLayout::arrange(const Arrangement& arrangement) {
    {
        const QScopedValueRollback arranging(m_arranging, true);
        QHeaderView* captions = header();
        const int count = captions->count();
        // The given order may not fit the present columns, so it is first made into one that names
        // each column once. With 4 columns, 2, 9, 2, 0 becomes 2, 0 followed by the unnamed 1, 3.
        std::vector<int> order;
        std::vector<bool> named(std::size_t(count), false);
        for (const int c : arrangement.order) {
            if (c >= 0 && c < count && !named[std::size_t(c)]) {
                named[std::size_t(c)] = true;
                order.push_back(c);
            }
        }
        for (int c = 0; c < count; ++c) {
            if (!named[std::size_t(c)])
                order.push_back(c);
        }
        // Places are filled from the left, so a column still to be placed stands at its target or
        // right of it, and moving it shifts only sections that are not settled yet.
        for (int place = 0; place < count; ++place) {
            const int from = captions->visualIndex(order[std::size_t(place)]);
            if (from != place)
                captions->moveSection(from, place);
        }
        std::vector<bool> hidden(std::size_t(count), false);
        for (const int c : arrangement.hidden) {
            if (c >= 0 && c < count)
                hidden[std::size_t(c)] = true;
        }
        // Set before setHidden(), which clamps it against the columns this arrangement leaves
        // shown.
        m_frozen = arrangement.frozen;
        setHidden(hidden);
    }
    // Sent after the guard's scope has ended, so that header moves made by a listener are reported
    // again.
    emit changed();
}

void ColumnLayout::reset() {
    Arrangement plain;
    arrange(plain);
}

void ColumnLayout::arrangeFor(const QString& typeName) {
    m_typeName.clear(); // nothing is kept while the layout is put back
    if (typeName.isEmpty())
        reset();
    else
        arrange(Settings::columnArrangement(typeName));
    // Set only after the layout is in place, because arrange() and reset() send changed: with the
    // old name still set, the new layout would be stored under the old type.
    m_typeName = typeName;
}
