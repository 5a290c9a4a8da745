#pragma once

#include "core/profile/ColumnProfile.h"

#include <functional>
#include <map>
#include <memory>
#include <QObject>

class CaptionMenu;
class ColumnLayout;
class GridModel;
class GridOrder;
class LoadProgress;
class ProfilePanel;
class QTableView;
class RowOrder;

// Opens the column profile (Ctrl+I, or the column caption's menu) and keeps it
// on the current column. The rows shown are profiled off the GUI thread behind a
// progress dialog, every column shown of a file of up to kColumnsAtOnce shown
// columns in the same pass, so that moving to another column shows its profile at once. When the
// rows shown change the panel says so; a value clicked in it filters the grid to
// the rows whose cell is that value, and those are profiled next.
class ColumnProfiler : public QObject {
    Q_OBJECT
public:
    static constexpr int kColumnsAtOnce = 64;

    ColumnProfiler(QTableView* grid, GridModel* model, GridOrder* order, ProfilePanel* panel,
                   ColumnLayout* layout, CaptionMenu* menu);

    // Called as each profile begins, with its progress; tests cancel it through it.
    static inline std::function<void(LoadProgress&)> workObserver;

    // Shows the panel with column's profile, profiling the rows shown if need be.
    void open(int column);
    void close();

private:
    // The rows shown as the profile sees them: which records, of which file.
    struct Shown {
        const void* file = nullptr;
        std::size_t records = 0;
        std::shared_ptr<const RowOrder> matches;
        bool operator==(const Shown&) const = default;
    };
    Shown shownNow() const;
    // Profiles the rows shown (column, and the others with it); false when cancelled.
    bool profile(int column);
    void show(int column);
    void shownChanged();
    void filterBy(int column, const QString& value);

    QTableView* m_grid;
    GridModel* m_model;
    GridOrder* m_order;
    ProfilePanel* m_panel;
    ColumnLayout* m_layout;
    Shown m_profiled;
    std::map<int, ColumnProfile> m_profiles;
    int m_column = -1;
    bool m_filtering = false; // a value clicked is being filtered by
};
