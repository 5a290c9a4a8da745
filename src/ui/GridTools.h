#pragma once

#include "core/rows/CellSearch.h"
#include "core/rows/CopiedText.h"
#include "core/split/Quoting.h"

#include <functional>
#include <memory>
#include <optional>
#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <vector>

class CaptionMenu;
class ColumnLayout;
class FindBar;
class FrozenColumns;
class GridModel;
class LoadProgress;
class QAction;
class QTableView;
class RowWindow;
class QWidget;

// What the user does with the grid besides looking at it: copying the selection
// as a block a spreadsheet pastes, exporting the rows shown to a file, finding
// cells (off the GUI thread), going to a row, the row numbers beside it, and
// zooming its text. The actions' shortcuts work anywhere in the grid's window;
// the grid's context menu offers them.
class GridTools : public QObject {
    Q_OBJECT
public:
    GridTools(QTableView* grid, GridModel* model, FindBar* findBar);
    ~GridTools() override;

    // A copy takes at most this many rows; a larger selection is refused with a message.
    static constexpr qsizetype kMostCopiedRows = 1'000'000;
    static constexpr int kDesignedFontPixels = 11;
    static constexpr int kDesignedRowHeight = 24;

    QAction* copyAction() const { return m_copy; }
    QAction* exportAction() const { return m_export; }

    // What an export needs to know of the file shown that the grid does not.
    struct ExportSource {
        QString path;          // the file shown, never written over
        QString typeDelimiter; // the type's delimiter; empty without a type
        bool typeQuoted = false;
        Quoting::Rule typeQuoting;
    };
    // The window tells where the file shown comes from.
    void setExportSource(std::function<ExportSource()> source) {
        m_exportSource = std::move(source);
    }
    // Called as each export begins, with its progress; tests cancel it through it.
    static inline std::function<void(LoadProgress&)> exportObserver;

    // Asks how and where, then writes the rows shown, filtered and sorted, with
    // the columns shown in their order under their captions.
    void exportShown();

    // The selection's rectangle; the current cell when nothing is selected.
    std::optional<CellBlock> selectedBlock() const;
    void copySelection(bool withCaptions);

    void find(SearchDirection direction);
    bool searching() const { return m_search.isRunning(); }
    void cancelSearch();
    // Cancels a search and waits for it to stop, so that it lets go of its file,
    // before another file is shown: its end leaves the find bar's status empty.
    void stopSearch();

    // Asks for a row number and makes that row current.
    void askForRow();
    void goToRow(std::size_t row);

    RowWindow* rowWindow() const { return m_rows; }
    ColumnLayout* columnLayout() const { return m_layout; }
    CaptionMenu* captionMenu() const { return m_captionMenu; }
    FrozenColumns* frozenColumns() const { return m_frozen; }

    // After a file is shown: the first row is current and the grid has the focus.
    void startAtFirstRow();

    int zoomPercent() const;
    void zoomBy(int steps);
    void resetZoom();
    // Pixels of the designed size at the current zoom.
    int zoomed(int pixels) const;

signals:
    // A search has ended, found or not; the find bar says how.
    void searchEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* addAction(const QString& text, const QList<QKeySequence>& keys,
                       const std::function<void()>& handler);
    void createActions();
    void searchFinished();
    void setZoomStep(int step);
    void offerColumns();
    void offerExport();
    // What an export's dialog says of the columns written; empty for all in
    // file order.
    QString columnsNote(const std::vector<int>& shown) const;

    QTableView* m_grid;
    QWidget* m_viewport;
    GridModel* m_model;
    ColumnLayout* m_layout;
    RowWindow* m_rows;
    CaptionMenu* m_captionMenu;
    FrozenColumns* m_frozen;
    // The frozen columns' cells, where the wheel zooms as over the grid's.
    QWidget* m_frozenViewport;
    FindBar* m_findBar;
    QAction* m_copy = nullptr;
    QAction* m_copyWithCaptions = nullptr;
    QAction* m_rowNumbers = nullptr;
    QAction* m_export = nullptr;
    std::function<ExportSource()> m_exportSource;

    struct Search;
    std::unique_ptr<Search> m_running;
    QFutureWatcher<SearchOutcome> m_search;
    QTimer m_searchProgress;

    int m_zoomStep;
    int m_wheelDelta = 0;
};
