#pragma once

#include "core/DataFileLoader.h"
#include "ui_QuorvelMain.h"

#include <memory>
#include <QString>
#include <QWidget>
#include <vector>

class GridModel;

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

    QString FileTypeName;
    QString CurrentDelimiter;
    int NumberOfColumns = 0;

    const QString& dataFilePath() const { return DataFilePath; }
    GridModel* gridModel() const { return m_model; }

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

private:
    struct ShownFile;
    std::shared_ptr<const DataFile> loadWithProgress(const LoadRequest& request);
    ShownFile releaseLargeFile();
    void restore(const ShownFile& shown);
    void connectHandlers();

    QString DataFilePath;
    QString m_lastDirectory;
    GridModel* m_model = nullptr;
    bool m_centred = false;
};

extern TfQuorvel* fQuorvel;
