#include "QuorvelMain.h"

#include "NewFileTypeDescriberForm.h"
#include "platform/PlatformError.h"
#include "platform/TextCodec.h"
#include "platform/ui/Dialogs.h"
#include "QuorvelAboutBox.h"
#include "QuorvelConst.h"
#include "QuorvelRawForm.h"
#include "QuorvelUtils.h"
#include "ui/FindBar.h"
#include "ui/GridDelegate.h"
#include "ui/GridModel.h"
#include "ui/GridTools.h"
#include "ui/Pictures.h"
#include "ui/ProgressWait.h"
#include "ui/TextFit.h"
#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>

TfQuorvel* fQuorvel = nullptr;

// What, besides m_shownRequest, is needed to bring a released file back on
// screen. A load that fails or is cancelled leaves m_shownRequest as it was.
struct TfQuorvel::ShownFile {
    int filledColumns = 0;
    std::vector<int> widths;
    bool released = false;
};

TfQuorvel::TfQuorvel(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint) {
    setupUi(this);
    fQuorvel = this;
    QGuiApplication::setWindowIcon(Pictures::windowIcon());
    btnOpenFile->setIcon(Pictures::buttonPicture(QStringLiteral("open-file")));
    btnViewRawFile->setIcon(Pictures::buttonPicture(QStringLiteral("view-raw")));
    btnCreateNewFileType->setIcon(Pictures::buttonPicture(QStringLiteral("describe-type")));
    btnHelp->setIcon(Pictures::buttonPicture(QStringLiteral("help")));
    btnAbout->setIcon(Pictures::buttonPicture(QStringLiteral("about")));
    m_model = new GridModel(7, kRowsAfterTypeChoice, this);
    strgrd->setModel(m_model);
    strgrd->setItemDelegate(new GridDelegate(strgrd));
    useGridColours();
    // Widths follow the contents: an empty column with an empty caption gets none.
    strgrd->horizontalHeader()->setMinimumSectionSize(0);
    m_gridTop = strgrd->y();
    m_findBar = new FindBar(this);
    m_findBar->hide();
    m_findBar->installEventFilter(this);
    setTabOrder(btnAbout, m_findBar->textBox());
    m_tools = new GridTools(strgrd, m_model, m_findBar);
    connectHandlers();
    InitWindow();
    m_placed = restoreWindowPlacement(this);
}

TfQuorvel::~TfQuorvel() {
    if (fQuorvel == this)
        fQuorvel = nullptr;
}

void TfQuorvel::connectHandlers() {
    auto bind = [this](auto* sender, auto signal, void (TfQuorvel::*handler)()) {
        connect(sender, signal, this,
                [this, handler] { runHandler([this, handler] { (this->*handler)(); }); });
    };
    bind(cmbxFileType, &FileTypeComboBox::closedUp, &TfQuorvel::cmbxFileTypeCloseUp);
    bind(btnOpenFile, &QPushButton::clicked, &TfQuorvel::btnOpenFileClick);
    bind(btnViewRawFile, &QPushButton::clicked, &TfQuorvel::btnViewRawFileClick);
    bind(btnCreateNewFileType, &QPushButton::clicked, &TfQuorvel::btnCreateNewFileTypeClick);
    bind(btnHelp, &QPushButton::clicked, &TfQuorvel::btnHelpClick);
    bind(btnAbout, &QPushButton::clicked, &TfQuorvel::btnAboutClick);
}

void TfQuorvel::InitWindow() {
    // Labels and buttons grow with their text, whatever font stands in for the
    // layout's; the window opens at its designed size unless they need more.
    fitTextByPosition(this);
    int controlsRight = 0;
    for (const QWidget* control :
         {static_cast<QWidget*>(Label1), static_cast<QWidget*>(cmbxFileType),
          static_cast<QWidget*>(btnOpenFile), static_cast<QWidget*>(btnViewRawFile),
          static_cast<QWidget*>(btnCreateNewFileType), static_cast<QWidget*>(btnHelp),
          static_cast<QWidget*>(btnAbout)})
        controlsRight = std::max(controlsRight, control->geometry().right() + 1);
    const int margin = strgrd->x();
    setMinimumSize(controlsRight + margin, m_gridTop + 4 * GridTools::kDesignedRowHeight + margin);
    layOutGrid();
    runHandler([this] { FillTypeList(); });
    strgrd->horizontalHeader()->setDefaultSectionSize(kDefaultColumnWidth);
    for (int c = 0; c < m_model->columnCount(); ++c)
        strgrd->horizontalHeader()->resizeSection(c, kDefaultColumnWidth);
}

void TfQuorvel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_placed) {
        centreOnScreen(this);
        m_placed = true;
    }
}

void TfQuorvel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOutGrid();
}

void TfQuorvel::layOutGrid() {
    const int margin = strgrd->x();
    int bottom = height() - margin;
    if (!m_findBar->isHidden()) {
        const int barHeight = m_findBar->sizeHint().height();
        bottom -= barHeight;
        m_findBar->setGeometry(margin, bottom, width() - 2 * margin, barHeight);
    }
    strgrd->setGeometry(margin, m_gridTop, width() - 2 * margin, std::max(0, bottom - m_gridTop));
}

bool TfQuorvel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_findBar &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        layOutGrid();
    return QWidget::eventFilter(watched, event);
}

void TfQuorvel::closeEvent(QCloseEvent* event) {
    saveWindowPlacement(this);
    QWidget::closeEvent(event);
}

bool TfQuorvel::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The desktop's colours changed: the grid's bands are chosen afresh.
    if (event->type() == QEvent::ApplicationPaletteChange)
        useGridColours();
    return handled;
}

void TfQuorvel::useGridColours() {
    QPalette palette = QApplication::palette(strgrd);
    GridDelegate::useBands(palette);
    strgrd->setPalette(palette);
}

void TfQuorvel::FillTypeList() {
    // Clearing the items keeps the text the box shows; nothing is selected after.
    const QString shown = cmbxFileType->currentText();
    cmbxFileType->clear();
    cmbxFileType->addItems(TypeStore::loadTypeList());
    cmbxFileType->setCurrentIndex(-1);
    cmbxFileType->setEditText(shown);
}

void TfQuorvel::ClearGrid() {
    m_model->clearRows(kRowsAfterTypeChoice);
}

void TfQuorvel::LoadTypeDescription() {
    const int stored = TypeStore::readTypeDescription(FileTypeName).numberOfColumns;
    NumberOfColumns = std::clamp(stored, 0, kMostColumns);
    m_model->setColumnCount(std::max(1, NumberOfColumns));
    const QStringList captions = TypeStore::readCaptions(FileTypeName, m_model->columnCount());
    for (int c = 0; c < captions.size(); ++c)
        m_model->setCaption(c, captions[c]);
}

void TfQuorvel::LoadColumnCaptions() {
    const QStringList captions = TypeStore::readCaptions(FileTypeName, NumberOfColumns);
    for (int c = 0; c < captions.size(); ++c)
        m_model->setCaption(c, trimmed(captions[c]));
}

void TfQuorvel::cmbxFileTypeCloseUp() {
    const int selected = cmbxFileType->currentIndex();
    btnOpenFile->setEnabled(selected >= 0);
    if (selected < 0)
        return;
    ClearGrid();
    FileTypeName = trimmed(cmbxFileType->itemText(selected));
    LoadTypeDescription();
    LoadColumnCaptions();
}

void TfQuorvel::btnOpenFileClick() {
    const QString chosen = getOpenFileName(this, m_lastDirectory);
    if (chosen.isEmpty())
        return;
    const QString previousPath = DataFilePath;
    const QString previousDelimiter = CurrentDelimiter;
    DataFilePath = QFileInfo(chosen).absoluteFilePath();
    m_lastDirectory = QFileInfo(DataFilePath).absolutePath();
    CurrentDelimiter = ReadDelimiterFor();
    if (!LoadDataFile()) {
        DataFilePath = previousPath;
        CurrentDelimiter = previousDelimiter;
        return;
    }
    btnViewRawFile->setEnabled(true);
    lblFileOrigin->setText(DataFilePath);
    lblFileOrigin->adjustSize();
    SizeColumns();
    m_tools->startAtFirstRow();
}

std::shared_ptr<const DataFile> TfQuorvel::loadWithProgress(const LoadRequest& request,
                                                            LoadProgress& progress) {
    return runWithProgress(
        this, QStringLiteral("Opening %1 ...").arg(QFileInfo(request.path).fileName()), progress,
        [&request, &progress] { return loadDataFile(request, &progress); });
}

TfQuorvel::ShownFile TfQuorvel::releaseLargeFile() {
    ShownFile shown;
    const auto file = m_model->file();
    if (!file || file->textSize() < largeFileSize)
        return shown;
    shown.filledColumns = m_model->filledColumns();
    for (int c = 0; c < m_model->columnCount(); ++c)
        shown.widths.push_back(strgrd->columnWidth(c));
    shown.released = true;
    return shown;
}

void TfQuorvel::restore(const ShownFile& shown) {
    if (!shown.released)
        return;
    std::shared_ptr<const DataFile> file;
    try {
        LoadProgress progress;
        file = loadWithProgress(m_shownRequest, progress);
    } catch (const PlatformError&) {
        // Gone as well: the grid is left empty.
    }
    if (!file) {
        ClearGrid();
        showRecordCount(nullptr);
        return;
    }
    m_model->showFile(file, shown.filledColumns);
    showRecordCount(file.get()); // the file may have changed on disk since it was shown
    for (int c = 0; c < int(shown.widths.size()); ++c)
        strgrd->setColumnWidth(c, shown.widths[std::size_t(c)]);
}

bool TfQuorvel::LoadDataFile() {
    // Without a type no field is cut: every cell stays empty.
    LoadRequest request{DataFilePath, FileTypeName.isEmpty() ? QString() : CurrentDelimiter,
                        m_model->columnCount()};
    // A search through the file shown would keep it in memory beside the next one.
    m_tools->stopSearch();
    const ShownFile shown = releaseLargeFile();
    if (shown.released)
        m_model->clearRows(0);
    std::shared_ptr<const DataFile> file;
    try {
        LoadProgress progress;
        if (loadObserver)
            loadObserver(request, progress);
        file = loadWithProgress(request, progress);
    } catch (...) {
        restore(shown);
        throw;
    }
    if (!file) {
        restore(shown);
        return false;
    }
    if (FileTypeName.isEmpty())
        showMessage(MessageKind::Error, QString::fromLatin1(QuorvelConst::kNoFileTypeSelected));
    m_model->showFile(file, std::min(NumberOfColumns, kSlotCount));
    m_shownRequest = request;
    showRecordCount(file.get());
    return true;
}

void TfQuorvel::showRecordCount(const DataFile* file) {
    lblRecCount->setText(file ? QString::asprintf(QuorvelConst::kRowsFormat, int(file->lineCount()))
                              : QString::fromLatin1(QuorvelConst::kNoRecords));
    lblRecCount->adjustSize();
}

void TfQuorvel::SizeColumns() {
    const int columns = m_model->columnCount();
    const QStringList captions = TypeStore::readCaptions(FileTypeName, columns);
    const auto file = m_model->file();
    // The header takes no section wider than its maximum (about a million pixels).
    const int most = strgrd->horizontalHeader()->maximumSectionSize();
    for (int c = 0; c < columns; ++c) {
        int widest = int(captions[c].size());
        if (file && c < int(file->widestFields().size()))
            widest = std::max(widest, file->widestFields()[std::size_t(c)]);
        strgrd->setColumnWidth(
            c, std::min(most, m_tools->zoomed(columnWidthForLength(std::min(widest, most / 5)))));
    }
}

void TfQuorvel::btnViewRawFileClick() {
    ShowRawView(DataFilePath);
}

void TfQuorvel::btnCreateNewFileTypeClick() {
    ShowFileTypeDescriber();
    FillTypeList();
}

void TfQuorvel::btnHelpClick() {
    showMessage(MessageKind::Information, QuorvelConst::helpText());
}

void TfQuorvel::btnAboutClick() {
    ShowAboutBox();
}
