#pragma once

#include "core/CopiedText.h"
#include "core/DataFile.h"
#include "core/RowOrder.h"

#include <array>
#include <memory>
#include <QAbstractTableModel>
#include <QStringList>

// The grid's rows: either empty rows, or the lines of a loaded data file whose
// cells are cut when the view asks for them. The captions are the horizontal
// header.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(int columns, int rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QString cell(int row, int column) const;
    QString caption(int column) const { return m_captions.value(column); }
    void setCaption(int column, const QString& text);

    // Adds or removes columns at the end; the others keep their captions.
    void setColumnCount(int columns);

    // Drops the data file and shows rows empty rows.
    void clearRows(int rows);

    // Shows every line of file, cells cut for the first filledColumns columns.
    void showFile(std::shared_ptr<const DataFile> file, int filledColumns);

    // Every cell of a row as shown, for work on another thread: it holds the file,
    // not the model.
    RowCells rowReader() const;

    std::shared_ptr<const DataFile> file() const { return m_file; }
    int filledColumns() const { return m_filledColumns; }

    // Shows the file's records that order names, in its order; without one,
    // every record in the file's order. Showing another file drops it.
    void setOrder(std::shared_ptr<const RowOrder> order);
    std::shared_ptr<const RowOrder> order() const { return m_order; }
    // The file's record that row shows.
    std::size_t recordOf(int row) const { return recordIn(m_order.get(), row); }

private:
    static std::size_t recordIn(const RowOrder* order, qsizetype row) {
        return order ? (*order)[std::size_t(row)] : std::size_t(row);
    }
    void setRowCount(int rows);
    const QStringList& rowCells(int row) const;

    std::shared_ptr<const DataFile> m_file;
    std::shared_ptr<const RowOrder> m_order;
    int m_rows;
    int m_filledColumns = 0;
    QStringList m_captions;

    // The rows on screen, cut once and kept while they are painted.
    struct CachedRow {
        int row = -1;
        QStringList cells;
    };
    mutable std::array<CachedRow, 256> m_cache;
};
