/*
 * Profiles the grid's columns on request and shows one of them at a time in a panel. Requests from
 * the shortcut, the menus, the panel or a move to another column reach open(), which takes the
 * profile from m_profiles if it was made for the same rows and otherwise has profile() compute it.
 * m_profiled records which file and rows the stored profiles describe, and comparing it with
 * shownNow() tells whether they still hold. A change of rows only marks the panel as outdated,
 * except that filtering by a value clicked there profiles the new rows at once.
 */
#include "ui/ColumnProfiler.h"

#include "core/rows/RowOrder.h"
#include "core/work/LoadProgress.h"
#include "ui/BackgroundWork.h"
#include "ui/CaptionMenu.h"
#include "ui/ColumnLayout.h"
#include "ui/Dialogs.h"
#include "ui/GridModel.h"
#include "ui/GridOrder.h"
#include "ui/ProfilePanel.h"

#include <algorithm>
#include <QAction>
#include <QMenu>
#include <QTableView>

ColumnProfiler::ColumnProfiler(QTableView* grid, GridModel* model, GridOrder* order,
                               ProfilePanel* panel, ColumnLayout* layout, CaptionMenu* menu)
    : QObject(grid), m_grid(grid), m_model(model), m_order(order), m_panel(panel),
      m_layout(layout) {
    auto* action = new QAction(QStringLiteral("Column &Profile"), m_grid);
    action->setObjectName(QStringLiteral("actColumnProfile"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [this] {
        // Exceptions are caught inside the slot, since they must not pass through Qt's event
        // handling.
        runHandler([this] {
            const QModelIndex current = m_grid->currentIndex();
            open(current.isValid() ? current.column() : 0);
        });
    });
    m_grid->addAction(action);
    menu->addPart([this](QMenu& menu, int column) {
        QAction* profileIt = menu.addAction(QStringLiteral("Column &Profile"));
        profileIt->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
        connect(profileIt, &QAction::triggered, this,
                [this, column] { runHandler([this, column] { open(column); }); });
    });
    // Moving up or down within the profiled column does nothing, as only a different column number
    // calls open().
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // Not while a filter the panel asked for changes the rows.
                if (m_panel->isVisible() && !m_filtering && current.isValid() &&
                    current.column() != m_column)
                    runHandler([this, column = current.column()] { open(column); });
            });
    connect(m_order, &GridOrder::shownChanged, this, &ColumnProfiler::shownChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ColumnProfiler::shownChanged);
    connect(m_panel, &ProfilePanel::valueChosen, this, [this](int column, const QString& value) {
        runHandler([this, column, value] { filterBy(column, value); });
    });
    connect(m_panel, &ProfilePanel::againRequested, this, [this] {
        runHandler([this] {
            // Dropping the stored profiles forces a new pass even when the rows are the same.
            m_profiles.clear();
            open(m_column);
        });
    });
    connect(m_panel, &ProfilePanel::closeRequested, this, &ColumnProfiler::close);
}

// The matches are compared by address, so two results are equal only for the same RowOrder object.
// The copy in m_profiled keeps that object alive, so a later order cannot turn up at its address.
ColumnProfiler::Shown ColumnProfiler::shownNow() const {
    const auto file = m_model->file();
    return Shown{file.get(), file ? file->lineCount() : 0, m_order->matches()};
}

void ColumnProfiler::open(int column) {
    // With nothing to profile the panel is emptied, yet m_column is remembered, so a repeat
    // request from the panel tries this column again.
    if (!m_model->file() || column < 0 || column >= m_model->filledColumns()) {
        m_column = column;
        m_panel->clear();
        m_panel->show();
        return;
    }
    m_panel->show();
    if (!(shownNow() == m_profiled))
        m_profiles.clear();
    // A cancelled pass ends here and leaves m_column as it was.
    if (!m_profiles.count(column) && !profile(column))
        return;
    show(column);
}

void ColumnProfiler::close() {
    m_panel->hide();
    m_grid->setFocus(Qt::OtherFocusReason);
}

bool ColumnProfiler::profile(int column) {
    const auto file = m_model->file();
    const Shown shown = shownNow();
    const int columns = m_model->filledColumns();
    // The columns shown, in one pass while they are few enough.
    std::vector<int> which;
    for (const int c : m_layout->shownColumns()) {
        if (c < columns)
            which.push_back(c);
    }
    // The requested column has to be in the pass, so a hidden one is profiled alone. So is any
    // column once more than kColumnsAtOnce qualify: 64 go together, 65 do not.
    if (which.size() > std::size_t(kColumnsAtOnce) ||
        std::find(which.begin(), which.end(), column) == which.end())
        which = {column};
    // rows holds a plain pointer to the order; shown shares its ownership and stays in scope until
    // the pass is over.
    const ProfiledRows rows{shown.matches.get(), shown.records};
    const NumberFormat numbers = m_order->numberFormat();
    const std::size_t count = shown.matches ? shown.matches->size() : shown.records;
    LoadProgress progress;
    if (workObserver)
        workObserver(progress);
    const auto profiles = runWithProgress(
        m_grid, QStringLiteral("Profiling %L1 rows ...").arg(qulonglong(count)), progress,
        [&] { return profileColumns(*file, columns, which, rows, numbers, &progress); });
    if (!profiles)
        return false;
    // Replaced only after success, so that a cancelled pass leaves m_profiles and m_profiled in
    // step.
    m_profiles.clear();
    for (const ColumnProfile& one : *profiles)
        m_profiles[one.column] = one;
    // This is the state taken before the pass, not the present one, so show() can tell when the
    // rows changed meanwhile.
    m_profiled = shown;
    return true;
}

// The profile must already be in m_profiles, or at() throws; open() sees to that. Column 2 without
// a caption is called "column 3".
void ColumnProfiler::show(int column) {
    m_column = column;
    const QStringList& captions = m_model->captions();
    const QString caption = column < captions.size() && !captions[column].isEmpty()
                                ? captions[column]
                                : QStringLiteral("column %1").arg(column + 1);
    const ColumnProfile& profile = m_profiles.at(column);
    m_panel->showProfile(profile, caption, profile.cells, m_profiled.matches != nullptr);
    m_panel->setOutdated(!(shownNow() == m_profiled));
}

void ColumnProfiler::shownChanged() {
    if (m_panel->isVisible() && !m_profiles.empty())
        m_panel->setOutdated(!(shownNow() == m_profiled));
}

void ColumnProfiler::filterBy(int column, const QString& value) {
    // Filtering can move the current cell, and the handler in the constructor would then open
    // another column in the middle of it.
    m_filtering = true;
    const bool filtered = m_order->filterByCell(column, value);
    m_filtering = false;
    if (!filtered)
        return;
    // The rows picked out are profiled next, as the user looks at them.
    m_profiles.clear();
    open(column);
}
