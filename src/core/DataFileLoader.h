#pragma once

#include "core/DataFile.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <QString>
#include <utility>

// What to load: the file, the delimiter that splits it, and how many columns to
// measure for their widest field.
struct LoadRequest {
    LoadRequest() = default;
    LoadRequest(QString path, QString delimiter, int measuredColumns)
        : path(std::move(path)), delimiter(std::move(delimiter)), measuredColumns(measuredColumns) {
    }

    QString path;
    QString delimiter;
    int measuredColumns = 1;
    // How records and fields are found besides the delimiter (see SplitRule).
    bool quoted = false;
    QString commentPrefix;
    bool headerLine = false;

    // How the work is cut up; tests make the pieces tiny to reach every seam.
    std::size_t readChunk = std::size_t(1) << 20;
    // Below this size one thread does all the work: a second costs more than it saves.
    std::size_t parallelThreshold = std::size_t(1) << 20;
    // Called once the file's size has been taken, before it is read; tests change
    // the file there.
    std::function<void()> sizeTaken;
};

// Shared between a load and whoever waits for it: how far it is, and a request
// to stop.
class LoadProgress {
public:
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    // 0 to 1000.
    int permille() const;

    // Starts counting afresh towards totalWork.
    void begin(std::uint64_t totalWork);
    void advance(std::uint64_t work) { m_done.fetch_add(work, std::memory_order_relaxed); }

private:
    std::atomic<bool> m_cancelled{false};
    std::atomic<std::uint64_t> m_total{0};
    std::atomic<std::uint64_t> m_done{0};
};

// The most lines a grid can scroll through (its height in pixels is an int).
inline constexpr std::size_t kMaxLoadableLines = 80'000'000;

// Reads the file once, indexes its lines and measures its columns, on both
// cores. Returns nothing when cancelled through progress. Throws PlatformError
// when the file cannot be read or does not fit in the memory available.
std::shared_ptr<const DataFile> loadDataFile(const LoadRequest& request,
                                             LoadProgress* progress = nullptr);
