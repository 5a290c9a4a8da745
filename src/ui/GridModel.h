#pragma once

#include "core/CopiedText.h"
#include "core/DataFile.h"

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

    // The same file once it has grown: its new records are added after the others.
    void showGrownFile(std::shared_ptr<const DataFile> file);

    // Every cell of a row as shown, for work on another thread: it holds the file,
    // not the model.
    RowCells rowReader() const;

    std::shared_ptr<const DataFile> file() const { return m_file; }
    int filledColumns() const { return m_filledColumns; }

private:
    void setRowCount(int rows);
    const QStringList& rowCells(int row) const;

    std::shared_ptr<const DataFile> m_file;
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
