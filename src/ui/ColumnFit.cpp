#include "ui/ColumnFit.h"

#include "core/file/RecordCells.h"
#include "core/split/FieldParser.h"
#include "ui/GridDelegate.h"
#include "ui/GridModel.h"

#include <algorithm>
#include <cmath>
#include <QHeaderView>
#include <QStyleOptionHeader>
#include <QTableView>

namespace {

// Longer texts are measured no further: the column is as wide as it gets well
// before.
constexpr qsizetype kMeasuredCharacters = 4 * ColumnFit::kMostCharacters;

} // namespace

ColumnFit::ColumnFit(QTableView* grid, const GridModel* model, std::function<int(int)> zoomed)
    : m_grid(grid), m_model(model), m_zoomed(std::move(zoomed)) {
    // In place of the view's own fit, which measures the rows in sight only.
    QHeaderView* header = grid->horizontalHeader();
    QObject::disconnect(header, &QHeaderView::sectionHandleDoubleClicked, grid, nullptr);
    m_doubleClicks = QObject::connect(header, &QHeaderView::sectionHandleDoubleClicked, grid,
                                      [this](int column) { fitColumn(column); });
}

ColumnFit::~ColumnFit() {
    QObject::disconnect(m_doubleClicks);
}

int ColumnFit::captionNeeds(const QHeaderView& header, const QString& caption) {
    if (caption.isEmpty())
        return 0;
    QStyleOptionHeader option;
    option.initFrom(&header);
    option.orientation = Qt::Horizontal;
    option.text = caption;
    option.fontMetrics = header.fontMetrics();
    // Any column may be sorted: each keeps room for the indicator, and for
    // its place among several keys after the caption.
    if (header.isSortIndicatorShown()) {
        option.sortIndicator = QStyleOptionHeader::SortDown;
        option.text += u' ' + GridModel::sortMark(9, false);
    }
    return header.style()
        ->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), &header)
        .width();
}

int ColumnFit::ruleWidth(int length) const {
    // The header takes no section wider than its maximum (about a million pixels),
    // and a cell paints no more than kMostPaintedCharacters: a field longer than
    // that takes no more room (a section of a million pixels costs the header
    // half a second a paint).
    const int most = m_grid->horizontalHeader()->maximumSectionSize();
    const int shown = int(std::min<qsizetype>(length, GridDelegate::kMostPaintedCharacters));
    return std::min(most, m_zoomed(columnWidthForLength(std::min(shown, most / 5))));
}

void ColumnFit::measureFirstRows() {
    const int columns = m_model->columnCount();
    m_needs.assign(std::size_t(columns), 0);
    m_perCharacter.assign(std::size_t(columns), 0.0);
    m_grid->ensurePolished();
    // Whole pixels rounded up: a text is elided when it is any wider than its room.
    const QFontMetricsF metrics(m_grid->font());
    const auto file = m_model->file();
    const int filled = std::min(m_model->filledColumns(), columns);
    if (!file || filled == 0)
        return;
    const int rows = std::clamp(kMeasuredCells / filled, 1, kMeasuredRows);
    // No more of a record is read than its measured characters can take.
    const std::size_t rowCount = std::min<std::size_t>(file->lineCount(), std::size_t(rows));
    for (std::size_t k = 0; k < rowCount; ++k) {
        const RecordCells cells(*file, k, filled, std::size_t(kMeasuredCharacters) * 4);
        for (int c = 0; c < filled; ++c) {
            const QString text = GridDelegate::oneLine(cells.cell(c).left(kMeasuredCharacters));
            if (text.isEmpty())
                continue;
            const int advance = int(std::ceil(metrics.horizontalAdvance(text)));
            const std::size_t i = std::size_t(c);
            m_needs[i] = std::max(m_needs[i], GridDelegate::cellNeeds(advance));
            m_perCharacter[i] = std::max(m_perCharacter[i], double(advance) / text.size());
        }
    }
}

int ColumnFit::widthFor(int column, int length) const {
    const QFontMetrics metrics(m_grid->font());
    const std::size_t i = std::size_t(column);
    const double perCharacter = i < m_perCharacter.size() && m_perCharacter[i] > 0
                                    ? m_perCharacter[i]
                                    : metrics.averageCharWidth();
    // A column with nothing in it needs no room.
    const int reckoned =
        length <= 0 ? 0
                    : GridDelegate::cellNeeds(int(
                          std::ceil(std::min(length, int(kMeasuredCharacters)) * perCharacter)));
    const int most = GridDelegate::cellNeeds(kMostCharacters * metrics.averageCharWidth());
    const int measured = i < m_needs.size() ? m_needs[i] : 0;
    return std::max(ruleWidth(length), std::min(most, std::max(measured, reckoned)));
}

void ColumnFit::sizeColumns(const QStringList& typeCaptions) {
    measureFirstRows();
    for (int c = 0; c < m_model->columnCount(); ++c)
        fit(c, int(typeCaptions.value(c).size()));
}

void ColumnFit::fitColumn(int column) {
    if (column < 0 || column >= m_model->columnCount())
        return;
    measureFirstRows();
    fit(column, 0);
}

void ColumnFit::fit(int column, int widest) {
    const QHeaderView& header = *m_grid->horizontalHeader();
    const auto file = m_model->file();
    const QString shown = m_model->caption(column);
    const std::size_t i = std::size_t(column);
    m_needs[i] = std::max(m_needs[i], captionNeeds(header, shown));
    widest = std::max(widest, int(shown.size()));
    if (file && i < file->widestFields().size())
        widest = std::max(widest, file->widestFields()[i]);
    m_grid->setColumnWidth(column, widthFor(column, widest));
}

void ColumnFit::widenColumns(const std::vector<int>& before, const std::vector<int>& after) {
    // Only widened, never narrowed: a width the user set stays unless the new
    // text needs more.
    for (std::size_t c = 0; c < after.size() && c < before.size(); ++c) {
        const int width = widthFor(int(c), after[c]);
        if (after[c] > before[c] && width > m_grid->columnWidth(int(c)))
            m_grid->setColumnWidth(int(c), width);
    }
}
