/*
 * Lays a label over an item view's viewport and shows it for as long as the model has no file. The
 * model's signals lead to follow(), which sets the visibility and then calls place(); a resize of
 * the viewport, seen through the event filter, leads to place() alone. Both read the model and the
 * view afresh, so no state has to be kept in step.
 */
#include "ui/StartHint.h"

#include "ui/GridModel.h"

#include <algorithm>
#include <QAbstractItemView>
#include <QEvent>

namespace {
constexpr int kMargin = 16;
} // namespace

StartHint::StartHint(QAbstractItemView* grid, GridModel* model, const QString& text)
    : QLabel(text, grid->viewport()), m_grid(grid), m_model(model) {
    setObjectName(QStringLiteral("lblStartHint"));
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setMargin(12);
    setFrameShape(QFrame::StyledPanel);
    // The grid's own colours, whatever the palette.
    setBackgroundRole(QPalette::Base);
    setForegroundRole(QPalette::Text);
    setAutoFillBackground(true);
    // Clicks and drops go to the grid below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    grid->viewport()->installEventFilter(this);
    connect(model, &QAbstractItemModel::modelReset, this, &StartHint::follow);
    connect(model, &QAbstractItemModel::rowsInserted, this, &StartHint::follow);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &StartHint::follow);
    connect(model, &QAbstractItemModel::dataChanged, this, &StartHint::follow);
    follow();
}

void StartHint::follow() {
    setVisible(!m_model->file());
    place();
}

void StartHint::place() {
    const QRect room = m_grid->viewport()->rect();
    // With a margin of 16 on each side, a viewport 300 wide gives 268 and one 800 wide the full
    // 460; max keeps a tiny viewport from giving a negative width.
    const int width = std::max(0, std::min(kMostWidth, room.width() - 2 * kMargin));
    const int height = std::min(heightForWidth(width), std::max(0, room.height() - 2 * kMargin));
    setGeometry(QRect(0, 0, width, height).translated(room.center() - QPoint(width, height) / 2));
}

bool StartHint::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
        place();
    return QLabel::eventFilter(watched, event);
}
