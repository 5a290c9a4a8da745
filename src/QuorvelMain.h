#pragma once

#include "core/DataFileLoader.h"
#include "ui_QuorvelMain.h"

#include <functional>
#include <memory>
#include <QString>
#include <QWidget>
#include <vector>

class FindBar;
class GridModel;
class GridTools;

// The main window: the type choice, the grid with the data file being viewed,
// and the buttons that open the other windows. It holds the state of what is
// being viewed.
class TfQuorvel : public QWidget, public Ui::TfQuorvel {
    Q_OBJECT
public:
    explicit TfQuorvel(QWidget* parent = nullptr);
    ~TfQuorvel() override;

    // The most columns a type may give the grid; a hand-edited "NumCols" beyond
    // it is taken as this many.
    static constexpr int kMostColumns = 256;
    static constexpr int kRowsAfterTypeChoice = 20;
    static constexpr int kDefaultColumnWidth = 128;

    // Called as each load the user asked for begins, with its request and progress;
    // tests slow loads down and cancel them through it.
    static inline std::function<void(LoadRequest&, LoadProgress&)> loadObserver;
    // A file shown that is at least this large is let go before the next one is
    // read, so that two large files never share memory; should the new load fail
    // or be cancelled, it is read again.
    static inline std::size_t largeFileSize = std::size_t(64) << 20;

    QString FileTypeName;
    QString CurrentDelimiter;
    int NumberOfColumns = 0;

    const QString& dataFilePath() const { return DataFilePath; }
    GridModel* gridModel() const { return m_model; }
    GridTools* gridTools() const { return m_tools; }
    FindBar* findBar() const { return m_findBar; }

    void InitWindow();
    void FillTypeList();
    void ClearGrid();
    void LoadTypeDescription();
    void LoadColumnCaptions();
    // False when the user cancelled the load; throws PlatformError when the file
    // cannot be read.
    bool LoadDataFile();
    void SizeColumns();

    void cmbxFileTypeCloseUp();
    void btnOpenFileClick();
    void btnViewRawFileClick();
    void btnCreateNewFileTypeClick();
    void btnHelpClick();
    void btnAboutClick();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ShownFile;
    std::shared_ptr<const DataFile> loadWithProgress(const LoadRequest& request,
                                                     LoadProgress& progress);
    ShownFile releaseLargeFile();
    void restore(const ShownFile& shown);
    void showRecordCount(const DataFile* file);
    void connectHandlers();
    void useGridColours();
    // The grid takes the room below the controls, the find bar when it is open
    // the bottom of it.
    void layOutGrid();

    QString DataFilePath;
    LoadRequest m_shownRequest; // what the file in the grid was loaded with
    QString m_lastDirectory;
    GridModel* m_model = nullptr;
    GridTools* m_tools = nullptr;
    FindBar* m_findBar = nullptr;
    int m_gridTop = 0;
    bool m_placed = false;
};

extern TfQuorvel* fQuorvel;
