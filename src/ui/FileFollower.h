#pragma once

#include "core/file/DataFile.h"
#include "core/load/DataFileLoader.h"

#include <functional>
#include <memory>
#include <QFutureWatcher>
#include <QObject>
#include <QTimer>

// Watches the data file on screen for changes on disk. When it only grew, its
// new records are indexed off the GUI thread and handed over; when it was
// written over, shortened or replaced, or grew in a way that needs a new load,
// that is said once.
class FileFollower : public QObject {
    Q_OBJECT
public:
    explicit FileFollower(QObject* parent = nullptr);

    // Follows file from now on; nothing for none. A file without records that
    // grows is read afresh as request asks (its first lines may be its header).
    void follow(std::shared_ptr<const DataFile> file, const LoadRequest& request = {});
    // Looks at the file at once rather than at the next tick.
    void checkNow();
    static constexpr int kIntervalMs = 500;

signals:
    // The file with its new records.
    void grown(std::shared_ptr<const DataFile> file);
    // The file must be loaded afresh to show what it holds now.
    void outdated(FileChange change);

private:
    void indexed();

    std::shared_ptr<const DataFile> m_file;
    LoadRequest m_request;
    std::shared_ptr<const DataFile> m_growing; // the file whose growth is being indexed
    QTimer m_timer;
    QFutureWatcher<std::shared_ptr<const DataFile>> m_growth;
    bool m_told = false; // outdated has been said for this file
};
