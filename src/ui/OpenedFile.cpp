#include "ui/OpenedFile.h"

#include "core/work/LoadProgress.h"
#include "platform/PlatformError.h"
#include "ui/FileFollower.h"
#include "ui/GridModel.h"
#include "ui/GridOrder.h"
#include "ui/RowWindow.h"

#include <QTableView>

OpenedFile::OpenedFile(const Parts& parts, Load load, QObject* parent)
    : QObject(parent), m_parts(parts), m_load(std::move(load)), m_follower(new FileFollower(this)) {
    connect(m_follower, &FileFollower::grown, this,
            [this](std::shared_ptr<const DataFile> file) { showGrown(std::move(file)); });
    connect(m_follower, &FileFollower::outdated, this, [this](FileChange change) {
        m_change = change;
        if (change == FileChange::Changed)
            m_parts.model->readRowsAgain(); // the file no longer gives the rows it had
        m_parts.reload->show();
        emit outdated();
    });
}

void OpenedFile::show(std::shared_ptr<const DataFile> file, const LoadRequest& request,
                      int filledColumns) {
    m_parts.model->showFile(std::move(file), filledColumns);
    m_parts.order->reset();
    m_request = request;
    m_released.reset();
    follow();
}

void OpenedFile::follow() {
    m_change.reset();
    m_parts.reload->hide();
    m_follower->follow(m_parts.model->file(), m_request);
}

void OpenedFile::showGrown(std::shared_ptr<const DataFile> file) {
    // A view at the end follows the file as it grows.
    const bool atEnd = m_parts.rows->atEnd();
    const auto before = m_parts.model->file();
    m_parts.model->showGrownFile(file);
    m_parts.order->takeInGrowth(); // a sorted or filtered view takes in its new records
    emit grown(before, file);
    if (atEnd)
        m_parts.rows->showEnd();
}

void OpenedFile::releaseIfLarge(std::size_t largeFileSize) {
    const auto file = m_parts.model->file();
    if (!file || file->textSize() < largeFileSize)
        return;
    Released released;
    released.filledColumns = m_parts.model->filledColumns();
    for (int c = 0; c < m_parts.model->columnCount(); ++c)
        released.widths.push_back(m_parts.grid->columnWidth(c));
    m_released = std::move(released);
    m_parts.model->clearRows(0);
}

OpenedFile::Restored OpenedFile::restore() {
    if (!m_released)
        return Restored::Nothing;
    const Released released = *m_released;
    m_released.reset();
    std::shared_ptr<const DataFile> file;
    try {
        LoadProgress progress;
        file = m_load(m_request, progress);
    } catch (const PlatformError&) {
        // Gone as well.
    }
    if (!file)
        return Restored::Gone;
    m_parts.model->showFile(file, released.filledColumns);
    m_parts.order->reset();
    follow();
    for (int c = 0; c < int(released.widths.size()); ++c)
        m_parts.grid->setColumnWidth(c, released.widths[std::size_t(c)]);
    return Restored::Shown;
}
