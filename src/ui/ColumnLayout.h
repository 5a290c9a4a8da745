#pragma once

#include "platform/Settings.h"

#include <QObject>
#include <QStringList>
#include <utility>
#include <vector>

class CaptionMenu;
class GridModel;
class QHeaderView;
class QTableView;

// Which of the grid's columns are shown, in which order, and how many of the
// first stay in place while the others scroll sideways. The model's columns
// are the file's fields; the grid's header keeps where each is shown. This is
// the one place that turns the columns as shown into the file's columns: copy,
// find, export and the profile all ask it.
class ColumnLayout : public QObject {
    Q_OBJECT
public:
    ColumnLayout(QTableView* grid, const GridModel* model);

    // Puts the entries that hide, show and freeze columns in the caption's menu.
    void offerIn(CaptionMenu* menu);
    // Asks which columns are shown through the list of every column.
    void chooseShown();

    // The columns shown, left to right; hidden ones left out.
    std::vector<int> shownColumns() const;
    // The place of column among shownColumns(); -1 when it is hidden.
    int shownPlace(int column) const;
    // Each column's place among shownColumns(), -1 for a hidden one.
    std::vector<int> shownPlaces() const;
    // The columns that stand from column from to column to as shown (both
    // ends in), which may lie apart in the file: runs of consecutive columns,
    // first and last of each, in file order. By file number where either end
    // is hidden.
    std::vector<std::pair<int, int>> runsBetween(int from, int to) const;
    bool isHidden(int column) const;
    int columnCount() const;

    // Hides column, unless it is the last one shown.
    void hide(int column);
    void showAll();
    // Hides the columns marked, showing the others; when all are marked the
    // first stays shown.
    void setHidden(const std::vector<bool>& hidden);

    // The first count columns as shown stay in place while the rest scroll.
    int frozenCount() const { return m_frozen; }
    void freeze(int count);

    // How the columns are laid out, to be kept and put back: the columns in the
    // order shown (the hidden among them), those hidden, and the frozen count.
    using Arrangement = Settings::ColumnArrangement;
    Arrangement arrangement() const;
    // Puts an arrangement back on the columns there are: columns beyond them are
    // dropped, those it does not name follow in file order, and at least one
    // stays shown.
    void arrange(const Arrangement& arrangement);
    // Every column shown in file order, none frozen.
    void reset();
    // Lays the columns out as they were last for the type of that name, and
    // keeps each change for it from now on; an empty name (a type not saved)
    // is laid out plainly and nothing is kept.
    void arrangeFor(const QString& typeName);

signals:
    // The columns shown, their order or the frozen count changed.
    void changed();

private:
    QHeaderView* header() const;
    // The frozen count as far as the columns shown allow.
    void keepFrozenShown();

    QTableView* m_grid;
    const GridModel* m_model;
    int m_frozen = 0;
    bool m_arranging = false;
    QString m_typeName; // whose layout changes are kept
};
