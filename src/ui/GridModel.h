#pragma once

#include "core/file/DataFile.h"
#include "core/file/RecordCells.h"
#include "core/rows/CopiedText.h"
#include "core/rows/RowOrder.h"

#include <array>
#include <cstdint>
#include <memory>
#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>

// The grid's rows: either empty rows, or the lines of a loaded data file whose
// cells are cut when the view asks for them. The captions are the horizontal
// header.
//
// The view sees a window of at most windowRows of the shown rows at a time: Qt's
// view keeps state for every row it is given, and places rows at int pixels.
// View row r is shown row windowStart() + r; the row numbers beside the grid are
// those of the shown rows. RowWindow moves the window as the user goes through
// the rows.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(int columns, int rows, QObject* parent = nullptr);

    // The most rows the view is given; tests make it small.
    static inline int windowRows = 1 << 20;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Every row shown, in and out of the window.
    std::size_t shownRowCount() const { return m_shownRows; }
    std::size_t windowStart() const { return m_windowStart; }
    std::size_t shownRow(int viewRow) const { return m_windowStart + std::size_t(viewRow); }
    // The view row of a shown row; -1 when it is outside the window.
    int viewRow(std::size_t shownRow) const;
    // Lets the view see the rows from start on (as far as the end allows);
    // persistent indexes follow their rows, those that leave the window become
    // invalid.
    void moveWindow(std::size_t start);

    // The cell of a view row: no more than RecordCells makes of it, ending in
    // RecordCells::kCutMark when cut short (which cut tells, and its tooltip).
    QString cell(int row, int column) const;
    bool cut(int row, int column) const;
    QString caption(int column) const { return m_captions.value(column); }
    const QStringList& captions() const { return m_captions; }
    void setCaption(int column, const QString& text);
    // Texts shown after the captions of some columns, by column: a sort's keys'
    // places (sortMark). The captions themselves stay as they are.
    void setCaptionMarks(const QHash<int, QString>& marks);
    // The mark of a sort key: its place from 1 and an arrow for its direction.
    static QString sortMark(int place, bool ascending);
    // Sets the captions of the first columns at once (as many as there are of
    // both), telling of the change once: a wide grid is told once, not per column.
    void setCaptions(const QStringList& captions);

    // Adds or removes columns at the end; the others keep their captions.
    void setColumnCount(int columns);

    // Cuts the rows shown from the file again when they are next painted: what
    // was cut before may no longer be what the file holds.
    void readRowsAgain();

    // Drops the data file and shows rows empty rows.
    void clearRows(int rows);

    // Shows every line of file, cells cut for the first filledColumns columns.
    void showFile(std::shared_ptr<const DataFile> file, int filledColumns);

    // The same file once it has grown: its new records are added after the others.
    void showGrownFile(std::shared_ptr<const DataFile> file);

    // Every cell of a shown row (counted among all, not in the window), for work
    // on another thread: it holds the file, not the model. A record of more than
    // mostCopiedRecordBytes throws PlatformError instead of being read whole.
    RowCells rowReader() const;
    static inline std::size_t mostCopiedRecordBytes = std::size_t(64) << 20;

    std::shared_ptr<const DataFile> file() const { return m_file; }
    int filledColumns() const { return m_filledColumns; }

    // Shows the file's records that order names, in its order; without one,
    // every record in the file's order. Showing another file drops it.
    void setOrder(std::shared_ptr<const RowOrder> order);
    std::shared_ptr<const RowOrder> order() const { return m_order; }
    // An order that begins with the rows of the one shown: its other rows are
    // added after them, the view's current cell and selection left as they are.
    void extendOrder(std::shared_ptr<const RowOrder> order);
    // The file's record that a shown row (counted among all, not in the window)
    // shows.
    std::size_t recordOf(std::size_t shownRow) const { return recordIn(m_order.get(), shownRow); }

private:
    static std::size_t recordIn(const RowOrder* order, std::size_t shownRow) {
        return order ? (*order)[shownRow] : shownRow;
    }
    QVariant cellData(int row, int column, int role) const;
    void setRowCount(int shownRows);
    // shownRows rows shown now, at least as many as before: those added to the
    // window are told to the view.
    void showMoreRows(std::size_t shownRows);
    void dropCachedRows();
    const RecordCells& rowCells(std::size_t row) const;

    std::shared_ptr<const DataFile> m_file;
    std::shared_ptr<const RowOrder> m_order;
    std::size_t m_shownRows;
    std::size_t m_windowStart = 0;
    int m_rows; // in the window
    int m_filledColumns = 0;
    QStringList m_captions;
    QHash<int, QString> m_captionMarks;

    // The rows on screen, cut once and kept while they are painted; a cell's
    // text is made when it is first painted, so that a row of many columns costs
    // what is in view.
    struct CachedRow {
        std::size_t row = SIZE_MAX;
        RecordCells cells;
    };
    mutable std::array<CachedRow, 256> m_cache;
};
