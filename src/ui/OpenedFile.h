#pragma once

#include "core/file/DataFile.h"
#include "core/load/DataFileLoader.h"
#include "ui/FirstRows.h"

#include <functional>
#include <memory>
#include <optional>
#include <QFutureWatcher>
#include <QObject>
#include <vector>

class FileFollower;
class GridModel;
class GridOrder;
class LoadProgress;
class QTableView;
class QWidget;
class RowWindow;

// The data file in the grid, from the moment it is shown: followed on disk, its
// growth shown as it comes and a change that needs a new load told (the button
// that reads it again shown meanwhile); and, when it is large, let go while
// another file is read, and read again should that load fail or be cancelled.
// A large file's first records are shown while the whole file is still being
// counted: the grid takes in the rest once its load ends, the way it takes in a
// followed file's growth; a button beside the notice cancels the count, which
// keeps the rows shown.
class OpenedFile : public QObject {
    Q_OBJECT
public:
    // Loads a file the user waits for; nullptr when the user cancelled. Throws
    // PlatformError when the file cannot be read.
    using Load = std::function<std::shared_ptr<const DataFile>(const LoadRequest&, LoadProgress&)>;

    struct Parts {
        QTableView* grid;
        GridModel* model;
        GridOrder* order;
        RowWindow* rows;
        QWidget* reload;
        QWidget* stopCounting; // shown while a file is counted, cancels that
    };

    OpenedFile(const Parts& parts, Load load, QObject* parent = nullptr);
    ~OpenedFile() override;

    // Shows file, loaded through request, in the grid with its first
    // filledColumns columns cut, in file order, and follows it.
    void show(std::shared_ptr<const DataFile> file, const LoadRequest& request, int filledColumns);
    // Shows rows.file as show does; while it is only the file's first records
    // (rows.whole false), the rest of the file follows once its load ends.
    void showFirst(FirstRows rows, const LoadRequest& request, int filledColumns);
    // The rows shown are the first of a file whose load still counts the rest.
    bool counting() const { return m_counting; }
    // The count was cancelled (or failed): only the rows counted by then are shown.
    bool cutShort() const { return m_cutShort; }
    // The user's Cancel of the count: the rows counted stay shown, cut short
    // (unless the count ended meanwhile). Nothing when none is counted.
    void cancelCounting();
    // Cancels the count of the file shown and waits for its load to end, before
    // the grid shows something else. Nothing when none is counted.
    void stopCounting();
    // Waits with progress for the count to end, the rest of the rows shown then,
    // as a jump past the rows counted needs. Nothing when none is counted.
    void waitForAllRows();
    // Follows whatever the grid shows now (nothing after it was cleared); a
    // change told of the file before is forgotten.
    void follow();
    // How the file on disk has changed since it was read, when a new load is
    // needed to show it.
    std::optional<FileChange> change() const { return m_change; }

    // Before another file is read: lets the file shown go, the grid emptied,
    // when its text is at least largeFileSize bytes.
    void releaseIfLarge(std::size_t largeFileSize);
    enum class Restored {
        Nothing, // nothing was let go: the grid is as it was
        Shown,   // read again and shown as before, its columns as wide
        Gone,    // it could not be read again: the grid is to be cleared
    };
    // After that load failed or was cancelled: reads a file let go again.
    Restored restore();

signals:
    // The file in the grid grew and shows its new records; before is the file
    // as it was.
    void grown(std::shared_ptr<const DataFile> before, std::shared_ptr<const DataFile> file);
    // The file changed on disk so that only a new load shows what it holds.
    void outdated();
    // The count of the file shown ended: its rows are all shown (grown said so
    // before), or it was cancelled or failed (cutShort).
    void countEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showGrown(std::shared_ptr<const DataFile> file);
    // Takes in what the count's load ended with.
    void restLoaded();

    // What, besides m_request, brings a released file back on screen.
    struct Released {
        int filledColumns = 0;
        std::vector<int> widths;
    };

    Parts m_parts;
    Load m_load;
    FileFollower* m_follower;
    LoadRequest m_request; // what the file in the grid was loaded with
    std::optional<Released> m_released;
    std::optional<FileChange> m_change;
    FirstRows m_rows; // the load of the file whose first records are shown
    QFutureWatcher<FirstRows::Loaded> m_rest;
    bool m_counting = false;
    bool m_cutShort = false;
};
