#pragma once

#include <functional>
#include <QObject>
#include <QStringList>
#include <vector>

class GridModel;
class QHeaderView;
class QTableView;

// How wide the grid's columns are. A column gets the room its widest field
// needs in the grid's font, and its caption beside the header's sort indicator,
// up to kMostCharacters average characters (a longer field ends in an ellipsis);
// never less than the designed 7 pixels a character (5 beyond 20), zoomed, which
// gives long texts of narrow letters more.
class ColumnFit {
public:
    // Fields of the first rows are measured, at most kMeasuredCells of them (a
    // file of many columns has fewer rows measured); the longest field of the
    // file is reckoned from the widest letters measured in its column.
    static constexpr int kMeasuredRows = 1000;
    static constexpr int kMeasuredCells = kMeasuredRows * 27;
    static constexpr int kMostCharacters = 60;

    // zoomed gives the pixels of a designed width at the grid's zoom.
    // A double click on a caption's edge fits that column (fitColumn).
    ColumnFit(QTableView* grid, const GridModel* model, std::function<int(int)> zoomed);
    ~ColumnFit();
    ColumnFit(const ColumnFit&) = delete;
    ColumnFit& operator=(const ColumnFit&) = delete;

    // Sets every column's width for the file shown; typeCaptions are the type's
    // own, counted beside the captions shown.
    void sizeColumns(const QStringList& typeCaptions);
    // Gives column the width sizeColumns gives it, by its caption shown.
    void fitColumn(int column);
    // Widens the columns whose widest field grew from before to after.
    void widenColumns(const std::vector<int>& before, const std::vector<int>& after);

    // What the header needs to show caption whole beside the sort indicator.
    static int captionNeeds(const QHeaderView& header, const QString& caption);

private:
    // The designed width for a text of length characters, zoomed.
    int ruleWidth(int length) const;
    // The width for column, whose widest field has length characters.
    int widthFor(int column, int length) const;
    void measureFirstRows();
    // Sets column's width from what was measured, its widest field at least
    // widest characters long.
    void fit(int column, int widest);

    QTableView* m_grid;
    const GridModel* m_model;
    std::function<int(int)> m_zoomed;
    // Per column: the pixels its caption and measured fields need, and the most
    // pixels a character took in them.
    std::vector<int> m_needs;
    std::vector<double> m_perCharacter;
    QMetaObject::Connection m_doubleClicks;
};
