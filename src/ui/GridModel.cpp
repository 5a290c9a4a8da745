/*
 * Serves a table view either blank rows or the records of a data file, through a window that
 * slides over a possibly much longer list. The window start turns a view row into a shown row, the
 * order, if any, turns that into a record, and the record's cells come from a small cache keyed by
 * shown row. A change to what a shown row holds must therefore drop the cache, while sliding the
 * window need not. Replacing the file or the order resets the model; growth adds rows at the end,
 * so the view keeps its state.
 */
#include "ui/GridModel.h"

#include "platform/PlatformError.h"

#include <QLocale>

// A negative count gives no rows, and a windowRows below 1 counts as 1. The window never holds
// more rows than are shown, which moveWindow's subtraction relies on.
GridModel::GridModel(int columns, int rows, QObject* parent)
    : QAbstractTableModel(parent), m_shownRows(std::size_t(std::max(0, rows))),
      m_rows(std::clamp(rows, 0, std::max(1, windowRows))) {
    for (int c = 0; c < columns; ++c)
        m_captions.append(QString());
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_captions.size());
}

int GridModel::viewRow(std::size_t shownRow) const {
    // The first test also keeps the unsigned subtraction in the second from wrapping round.
    if (shownRow < m_windowStart || shownRow - m_windowStart >= std::size_t(m_rows))
        return -1;
    return int(shownRow - m_windowStart);
}

void GridModel::moveWindow(std::size_t start) {
    // The window stays full at the end of the list: with 3,000,000 shown rows and 1,048,576 in the
    // window, it starts at 1,951,424 at the latest.
    start = std::min(start, m_shownRows - std::size_t(m_rows));
    if (start == m_windowStart)
        return;
    // No row changes its height and their count stays: the hint spares the row
    // header a pass over every row (the column header, which takes one instead,
    // finds its columns where they were).
    emit layoutAboutToBeChanged({}, QAbstractItemModel::HorizontalSortHint);
    // Taken after layoutAboutToBeChanged, since views may store further persistent indexes in
    // answer to that signal.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        // shownRow still counts from the old start here, so m_windowStart may change only after
        // this loop.
        const std::size_t shown = shownRow(index.row());
        const bool inside = shown >= start && shown - start < std::size_t(m_rows);
        after.append(inside ? createIndex(int(shown - start), index.column()) : QModelIndex());
    }
    m_windowStart = start;
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::HorizontalSortHint);
    // The row numbers moved with their rows, but may be longer now: any change of
    // header data has the header measure its width again, and the last row's
    // number is the longest.
    emit headerDataChanged(Qt::Vertical, m_rows - 1, m_rows - 1);
}

const RecordCells& GridModel::rowCells(std::size_t row) const {
    // Rows 256 apart share a slot: row 300 uses slot 44, as row 44 does, so up to 256 neighbouring
    // rows never push each other out. The returned reference holds until another row takes the
    // slot or the cache is dropped.
    CachedRow& slot = m_cache[row % m_cache.size()];
    if (slot.row != row) {
        slot.cells = RecordCells(*m_file, recordOf(row), m_filledColumns);
        // Set after the cells: if reading them throws, the slot is not marked as holding this row.
        slot.row = row;
    }
    return slot.cells;
}

QString GridModel::cell(int row, int column) const {
    // Columns past m_filledColumns exist for the view but stay blank.
    if (!m_file || row < 0 || row >= m_rows || column < 0 || column >= m_filledColumns)
        return {};
    return rowCells(shownRow(row)).cell(column);
}

RowCells GridModel::rowReader() const {
    // The shared pointers are copied into the reader, so file and order live as long as it does,
    // and a later sort or column change in the model does not reach it.
    return [file = m_file, order = m_order, filled = m_filledColumns,
            columns = columnCount()](qsizetype row) {
        const std::size_t record = recordIn(order.get(), std::size_t(row));
        if (file && record < file->lineCount() && file->recordBytes(record) > mostCopiedRecordBytes)
            throw PlatformError(
                QStringLiteral("Row %L1 holds a record of %2, too large to copy: at most %3 a "
                               "record can be copied.")
                    .arg(qulonglong(row) + 1)
                    .arg(QLocale().formattedDataSize(qint64(file->recordBytes(record))),
                         QLocale().formattedDataSize(qint64(mostCopiedRecordBytes))));
        QStringList cells = file ? file->cells(record, filled) : QStringList();
        // Brings every row to the grid's width as it was when the reader was made: with 3 filled
        // columns out of 5, two empty cells are added.
        cells.resize(columns);
        return cells;
    };
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    // Painting goes on whatever reading the row throws: the cell shows nothing.
    try {
        return cellData(index.row(), index.column(), role);
    } catch (...) {
        return {};
    }
}

QVariant GridModel::cellData(int row, int column, int role) const {
    const QString text = cell(row, column);
    if (role == Qt::DisplayRole)
        return text;
    if (cut(row, column))
        return QStringLiteral("Only the start of this field is shown: its first %L1 bytes, "
                              "or as far as its record was read.")
            .arg(qulonglong(RecordCells::kCellBytes));
    // A field of several lines, shown on one, shows them in its tooltip.
    if (text.contains(u'\n') || text.contains(u'\r'))
        return text;
    return {};
}

bool GridModel::cut(int row, int column) const {
    if (!m_file || row < 0 || row >= m_rows || column < 0 || column >= m_filledColumns)
        return false;
    return rowCells(shownRow(row)).cut(column);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        const QString mark = m_captionMarks.value(section);
        return mark.isEmpty() ? m_captions.value(section) : m_captions.value(section) + u' ' + mark;
    }
    // With the window starting at shown row 1000, view row 0 is numbered 1001.
    return qulonglong(shownRow(section)) + 1;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void GridModel::setCaptionMarks(const QHash<int, QString>& marks) {
    if (marks == m_captionMarks)
        return;
    m_captionMarks = marks;
    // Told for all columns, because the old marks and the new ones may be on different columns.
    if (!m_captions.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_captions.size()) - 1);
}

QString GridModel::sortMark(int place, bool ascending) {
    return QString::number(place) + (ascending ? u'\u25B2' : u'\u25BC');
}

void GridModel::setCaption(int column, const QString& text) {
    if (column < 0 || column >= m_captions.size() || m_captions[column] == text)
        return;
    m_captions[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void GridModel::setCaptions(const QStringList& captions) {
    // One signal covers the span from the first changed caption to the last: changes in columns 2
    // and 7 are told as 2 to 7, unchanged ones between included.
    int first = -1, last = -1;
    for (int c = 0; c < std::min(captions.size(), m_captions.size()); ++c) {
        if (m_captions[c] == captions[c])
            continue;
        m_captions[c] = captions[c];
        first = first < 0 ? c : first;
        last = c;
    }
    if (first >= 0)
        emit headerDataChanged(Qt::Horizontal, first, last);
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

// Adds or removes rows at the end of the window instead of resetting the model, so the rows that
// stay are not told of here; clearRows does that through readRowsAgain.
void GridModel::setRowCount(int shownRows) {
    m_shownRows = std::size_t(shownRows);
    m_windowStart = 0;
    const int rows = std::min(shownRows, std::max(1, windowRows));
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

void GridModel::dropCachedRows() {
    for (CachedRow& slot : m_cache)
        slot = {};
}

void GridModel::readRowsAgain() {
    dropCachedRows();
    // Without a row and a column there is no valid index to name in the signal.
    if (m_rows > 0 && !m_captions.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows - 1, int(m_captions.size()) - 1));
}

void GridModel::clearRows(int rows) {
    // The file goes before the row count changes, so a view that asks for cells during the row
    // signals gets blank ones.
    m_file.reset();
    m_order.reset();
    m_filledColumns = 0;
    setRowCount(rows);
    readRowsAgain();
    if (m_rows > 0) // numbered from 1 again
        emit headerDataChanged(Qt::Vertical, 0, m_rows - 1);
}

// The captions and the column count are left as they are. A null file leaves no rows at all,
// unlike clearRows, which shows blank ones.
void GridModel::showFile(std::shared_ptr<const DataFile> file, int filledColumns) {
    beginResetModel();
    m_file = std::move(file);
    m_order.reset();
    m_filledColumns = m_file ? std::max(0, filledColumns) : 0;
    m_shownRows = m_file ? m_file->lineCount() : 0;
    m_windowStart = 0;
    m_rows = int(std::min(m_shownRows, std::size_t(std::max(1, windowRows))));
    dropCachedRows();
    endResetModel();
}

void GridModel::showGrownFile(std::shared_ptr<const DataFile> file) {
    const std::size_t before = m_shownRows;
    m_file = std::move(file);
    dropCachedRows();
    // The rows stay as they are for now, but the emptied cache has them cut from the grown file
    // when next asked for.
    if (m_order)
        return; // sorted or picked out: GridOrder extends the order
    // The file must not be null from here on.
    showMoreRows(m_file->lineCount());
    // The last record before may have been written only in part then.
    const int last = before > 0 ? viewRow(before - 1) : -1;
    if (last >= 0 && !m_captions.isEmpty())
        emit dataChanged(index(last, 0), index(last, int(m_captions.size()) - 1));
}

void GridModel::showMoreRows(std::size_t shownRows) {
    m_shownRows = shownRows;
    // The window start stays put. A window already full gains no rows, however many are added
    // beyond it.
    const int rows =
        int(std::min(m_shownRows - m_windowStart, std::size_t(std::max(1, windowRows))));
    if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else {
        emit headerDataChanged(Qt::Vertical, 0, std::max(0, m_rows - 1)); // more rows beyond
    }
}

void GridModel::extendOrder(std::shared_ptr<const RowOrder> order) {
    // Only the size is checked; that the new order begins with the old rows is the caller's
    // promise. Cached rows stay valid because of it, so the cache is kept. Without a file, an
    // order on either side or enough rows, the model is reset instead.
    if (!m_file || !m_order || !order || order->size() < m_order->size())
        return setOrder(std::move(order));
    m_order = std::move(order);
    showMoreRows(m_order->size());
}

void GridModel::setOrder(std::shared_ptr<const RowOrder> order) {
    beginResetModel();
    m_order = m_file ? std::move(order) : nullptr;
    // Without a file the blank rows keep their number and the order is dropped.
    if (m_file) {
        m_shownRows = m_order ? m_order->size() : m_file->lineCount();
        m_windowStart = 0;
        m_rows = int(std::min(m_shownRows, std::size_t(std::max(1, windowRows))));
    }
    dropCachedRows();
    endResetModel();
}
