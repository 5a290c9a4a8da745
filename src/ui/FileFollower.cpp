/*
 * Polls the followed file on a timer and, when it grew, indexes it in the background. The result
 * replaces the followed file and is announced by grown(); other changes, and failed indexing, lead
 * to outdated(), after which checks stay silent until follow() is called again.
 */
#include "ui/FileFollower.h"

#include "core/load/DataFileLoader.h"
#include "ui/BackgroundWork.h"

FileFollower::FileFollower(QObject* parent) : QObject(parent) {
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &FileFollower::checkNow);
    connect(&m_growth, &QFutureWatcherBase::finished, this, &FileFollower::indexed);
}

void FileFollower::follow(std::shared_ptr<const DataFile> file, const LoadRequest& request) {
    m_file = std::move(file);
    m_request = request;
    m_told = false;
    if (m_file)
        m_timer.start();
    else
        m_timer.stop();
}

void FileFollower::checkNow() {
    // One indexing runs at a time; growth during it is left to a later tick.
    if (!m_file || m_told || m_growth.isRunning())
        return;
    const FileChange change = m_file->change();
    // Nothing past a NUL is shown, however much is written after it.
    if (change == FileChange::None || (change == FileChange::Grew && m_file->notes().cutAtNul))
        return;
    if (change != FileChange::Grew) {
        m_told = true;
        emit outdated(change);
        return;
    }
    // Whatever indexing throws (a file too large by now) asks for a new load.
    m_growing = m_file;
    const bool afresh = m_file->lineCount() == 0 && !m_request.path.isEmpty();
    m_growth.setFuture(startWatchedWork(
        [file = m_file, request = m_request, afresh]() -> std::shared_ptr<const DataFile> {
            try {
                return afresh ? loadDataFile(request) : loadGrowth(*file);
            } catch (...) {
                return nullptr;
            }
        }));
}

void FileFollower::indexed() {
    const auto file = m_growth.result();
    // follow() does not stop a running indexing, so a result is dropped unless it was started from
    // the file still followed.
    if (!m_file || m_told || m_growing != m_file)
        return; // another file is followed by now
    if (!file) {
        m_told = true;
        emit outdated(FileChange::Grew);
        return;
    }
    // The next check compares the disk with the grown file, so the same records are not indexed
    // twice.
    m_file = file;
    emit grown(file);
}
