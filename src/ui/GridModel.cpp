#include "ui/GridModel.h"

GridModel::GridModel(int columns, int rows, QObject* parent)
    : QAbstractTableModel(parent), m_rows(rows) {
    for (int c = 0; c < columns; ++c)
        m_captions.append(QString());
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_captions.size());
}

const QStringList& GridModel::rowCells(int row) const {
    CachedRow& slot = m_cache[std::size_t(row) % m_cache.size()];
    if (slot.row != row) {
        slot.cells = m_file->cells(recordOf(row), m_filledColumns);
        slot.row = row;
    }
    return slot.cells;
}

QString GridModel::cell(int row, int column) const {
    if (!m_file || row < 0 || row >= m_rows || column < 0 || column >= m_filledColumns)
        return {};
    return rowCells(row).at(column);
}

RowCells GridModel::rowReader() const {
    return [file = m_file, order = m_order, filled = m_filledColumns,
            columns = columnCount()](qsizetype row) {
        QStringList cells = file ? file->cells(recordIn(order.get(), row), filled) : QStringList();
        cells.resize(columns);
        return cells;
    };
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return cell(index.row(), index.column());
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_captions.value(section);
    return section + 1;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void GridModel::setCaption(int column, const QString& text) {
    if (column < 0 || column >= m_captions.size() || m_captions[column] == text)
        return;
    m_captions[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void GridModel::setColumnCount(int columns) {
    const int current = int(m_captions.size());
    if (columns > current) {
        beginInsertColumns({}, current, columns - 1);
        while (m_captions.size() < columns)
            m_captions.append(QString());
        endInsertColumns();
    } else if (columns < current) {
        beginRemoveColumns({}, columns, current - 1);
        m_captions.resize(columns);
        endRemoveColumns();
    }
}

void GridModel::setRowCount(int rows) {
    if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else if (rows < m_rows) {
        beginRemoveRows({}, rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
}

void GridModel::clearRows(int rows) {
    m_file.reset();
    m_order.reset();
    m_filledColumns = 0;
    for (CachedRow& slot : m_cache)
        slot = {};
    setRowCount(rows);
    if (m_rows > 0 && !m_captions.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows - 1, int(m_captions.size()) - 1));
}

void GridModel::showFile(std::shared_ptr<const DataFile> file, int filledColumns) {
    beginResetModel();
    m_file = std::move(file);
    m_order.reset();
    m_filledColumns = m_file ? std::max(0, filledColumns) : 0;
    m_rows = m_file ? int(m_file->lineCount()) : 0;
    for (CachedRow& slot : m_cache)
        slot = {};
    endResetModel();
}

void GridModel::setOrder(std::shared_ptr<const RowOrder> order) {
    beginResetModel();
    m_order = m_file ? std::move(order) : nullptr;
    m_rows = m_order ? int(m_order->size()) : m_file ? int(m_file->lineCount()) : m_rows;
    for (CachedRow& slot : m_cache)
        slot = {};
    endResetModel();
}
