#pragma once

#include "core/load/DataFileLoader.h"
#include "core/types/TypeGuess.h"
#include "core/types/TypeStore.h"
#include "ui_QuorvelMain.h"

#include <functional>
#include <memory>
#include <optional>
#include <QString>
#include <QWidget>
#include <vector>

class ColumnFit;
class FileDrops;
class FilterBar;
class FindBar;
class GridArea;
class GridModel;
class GridOrder;
class ColumnProfiler;
class ProfilePanel;
class GridTools;
class OpenedFile;
class RecentFiles;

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
    static constexpr int kMostColumns = TypeStore::kMostColumns;
    static constexpr int kRowsAfterTypeChoice = 20;
    static constexpr int kColumnsWithoutType = 7;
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

    // How a data file is split: by the description named after it when there is
    // one, otherwise by the chosen type's.
    TypeStore::TypeDescription SplitDescriptionFor(const QString& path) const;
    GridModel* gridModel() const { return m_model; }
    GridTools* gridTools() const { return m_tools; }
    FindBar* findBar() const { return m_findBar; }
    GridOrder* gridOrder() const { return m_order; }
    FilterBar* filterBar() const { return m_filterBar; }
    ProfilePanel* profilePanel() const { return m_profilePanel; }

    void InitWindow();
    void FillTypeList();
    void ClearGrid();
    void LoadTypeDescription();
    void LoadColumnCaptions();
    // False when the user cancelled the load; throws PlatformError when the file
    // cannot be read.
    bool LoadDataFile();
    // Sets every column's width for the file shown (ColumnFit).
    void SizeColumns();

    // Opens path once the window is shown and waiting for the user, as
    // openFileFrom does; nothing when path is empty.
    void openAtStart(const QString& path, const QString& typeName);
    // Opens a file named from outside the window (the command line, a drop): under
    // typeName when it names a listed type, otherwise under the listed type that
    // path's base name (its name up to the first dot) names, otherwise as
    // openWithNoMatchingType does.
    void openFileFrom(const QString& path, const QString& typeName = {});
    // A file that no type names opens with no type chosen, its cells empty.
    void openWithNoMatchingType(const QString& path);
    // Opens a file of the recent files menu under the type it was last shown
    // with; one that has gone is taken off the menu with a message.
    void openRecentFile(const QString& path, const QString& typeName);

    void cmbxFileTypeCloseUp();
    void btnOpenFileClick();
    void btnViewRawFileClick();
    void btnCreateNewFileTypeClick();
    void btnHelpClick();
    void btnAboutClick();
    // Reads the file shown again, the current row kept where it still exists.
    void btnReloadClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::shared_ptr<const DataFile> loadWithProgress(const LoadRequest& request,
                                                     LoadProgress& progress);
    // After a load that failed or was cancelled: brings back a large file let go
    // for it, or clears the grid when that cannot be read again.
    void restoreReleasedFile();
    void showRecordCount(const DataFile* file);
    void showNotice(const DataFile* file);
    // The current type's captions 1..count, missing where none is stored.
    QStringList
    typeCaptions(int count,
                 const QString& missing = QString::fromLatin1(TypeStore::kDefaultCaption)) const;
    // Lets the user save the guessed type through the describer.
    void saveGuessedType();
    void showHeaderCaptions(const DataFile& file);
    void connectHandlers();
    void setUpOrder();
    void setUpOpenedFile();
    // False when the user cancelled the load; throws PlatformError when the file
    // cannot be read.
    bool openDataFile(const QString& path);
    void openUnderType(int typeIndex, const QString& path);
    // Takes the type chosen in the type box (its captions, its columns, the grid
    // emptied); false when none is chosen.
    bool useChosenType();
    // Splits the file shown again under the type now chosen; with none shown,
    // or should that fail, the labels about it are cleared with the grid.
    void splitAgain();
    void clearFileLabels();
    void selectType(int typeIndex);
    void forgetType();
    void restoreLastType();
    void openDropped(const QStringList& paths);

    QString DataFilePath;
    TypeStore::TypeDescription m_type;       // the chosen type's description
    std::optional<TypeGuess::Guess> m_guess; // a type guessed from a file, not saved
    TypeStore::TypeDescription m_split;      // how the file being opened or shown is split
    QString m_lastDirectory;
    GridModel* m_model = nullptr;
    bool m_centred = false;
    GridTools* m_tools = nullptr;
    FindBar* m_findBar = nullptr;
    FilterBar* m_filterBar = nullptr;
    GridOrder* m_order = nullptr;
    ProfilePanel* m_profilePanel = nullptr;
    ColumnProfiler* m_profiler = nullptr;
    // Gone before the window's widgets, whose events they watch.
    std::unique_ptr<FileDrops> m_drops;
    std::unique_ptr<RecentFiles> m_recentFiles;
    std::unique_ptr<GridArea> m_area;
    std::unique_ptr<OpenedFile> m_openedFile;
    std::unique_ptr<ColumnFit> m_fit;
};

extern TfQuorvel* fQuorvel;
