// The main window (about 590 lines): the type box, the four ways a file is
// opened (all through openDataFile) and what is said beside the grid belong to
// the window itself; what stands apart from it lives in src/ui (OpenedFile,
// RecentFiles, FileDrops, GridArea, GridTools, GridOrder, ColumnFit, ColumnProfiler).
#include "QuorvelMain.h"

#include "core/types/StoreLock.h"
#include "core/types/TypeChoice.h"
#include "core/types/TypeStore.h"
#include "NewFileTypeDescriberForm.h"
#include "platform/Settings.h"
#include "platform/TextCodec.h"
#include "QuorvelAboutBox.h"
#include "QuorvelConst.h"
#include "QuorvelRawForm.h"
#include "QuorvelUtils.h"
#include "ui/BackgroundWork.h"
#include "ui/ColumnFit.h"
#include "ui/ColumnLayout.h"
#include "ui/ColumnProfiler.h"
#include "ui/Dialogs.h"
#include "ui/FileDrops.h"
#include "ui/FilterBar.h"
#include "ui/FindBar.h"
#include "ui/FirstRows.h"
#include "ui/FrozenColumns.h"
#include "ui/GridArea.h"
#include "ui/GridDelegate.h"
#include "ui/GridModel.h"
#include "ui/GridOrder.h"
#include "ui/GridTools.h"
#include "ui/HelpWindow.h"
#include "ui/OpenedFile.h"
#include "ui/Pictures.h"
#include "ui/ProfilePanel.h"
#include "ui/ReadableColour.h"
#include "ui/RecentFiles.h"
#include "ui/RowWindow.h"
#include "ui/StartHint.h"
#include "ui/TextFit.h"
#include "ui/WindowPlacement.h"

#include <algorithm>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QShortcut>
#include <QTimer>

// Points to the window constructed last, and is null before the first one and after that window is
// destroyed.
TfQuorvel* fQuorvel = nullptr;

// The parts are built in the order in which they need one another: the tools take the find bar,
// the order takes the tools' row window, the grid area takes the order's button and the bars, and
// the opened file takes the order. The type list is filled in InitWindow, after the handlers are
// connected, and the last type is restored at the very end, because choosing a type uses the
// model, the tools, the order and the opened file.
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
    m_model = new GridModel(kColumnsWithoutType, kRowsAfterTypeChoice, this);
    strgrd->setModel(m_model);
    strgrd->setItemDelegate(new GridDelegate(strgrd));
    GridDelegate::keepBands(strgrd);
    new StartHint(strgrd, m_model, QString::fromLatin1(QuorvelConst::kStartHint));
    // Widths follow the contents: an empty column with an empty caption gets none.
    strgrd->horizontalHeader()->setMinimumSectionSize(0);
    m_drops =
        std::make_unique<FileDrops>(this, [this](const QStringList& paths) { openDropped(paths); });
    m_lastDirectory = Settings::lastFolder();
    m_recentFiles = std::make_unique<RecentFiles>(
        btnRecentFiles, this,
        RecentFiles::Texts{QString::fromLatin1(QuorvelConst::kNoRecentFiles),
                           QString::fromLatin1(QuorvelConst::kRecentFileGoneFormat)},
        [this](const Settings::RecentFile& file) {
            // A recent file carries the type it was opened under. When that name is not listed, as
            // for a guess never saved or a type since deleted, the file's own name is tried, and
            // an index below zero from that too leads openUnderType to guess.
            const int index = cmbxFileType->indexNamed(file.typeName);
            openUnderType(index >= 0 ? index : cmbxFileType->indexForFile(file.path), file.path);
        });
    m_findBar = new FindBar(this);
    m_findBar->hide();
    setTabOrder(btnAbout, m_findBar->textBox());
    m_tools = new GridTools(strgrd, m_model, m_findBar);
    // Without a type no field is cut: there is no delimiter to write with either.
    m_tools->setExportSource([this] {
        // The members are read when the source is called, not when it is set, so an export uses
        // the file, delimiter and quoting of that moment.
        return GridTools::ExportSource{DataFilePath,
                                       FileTypeName.isEmpty() ? QString() : CurrentDelimiter,
                                       m_split.quoted, m_split.quoting};
    });
    m_fit = std::make_unique<ColumnFit>(strgrd, m_model,
                                        [this](int pixels) { return m_tools->zoomed(pixels); });
    setUpOrder();
    m_area = std::make_unique<GridArea>(
        this, GridArea::Parts{strgrd,
                              lblNotice,
                              {btnReload, btnStopCounting, m_order->sortAgainButton()},
                              m_findBar,
                              m_filterBar,
                              m_profilePanel,
                              {btnCreateNewFileType, btnHelp, btnAbout}});
    setUpOpenedFile();
    connectHandlers();
    InitWindow();
    placeWhenShown(this);
    ReadableColour::keepReadable(this);
    runHandler([this] { restoreLastType(); });
}

TfQuorvel::~TfQuorvel() {
    // The test matters when a second window was made meanwhile: the pointer is then that window's
    // and must outlast this one.
    if (fQuorvel == this)
        fQuorvel = nullptr;
}

// Runs after the tools exist, whose row window, captions and column layout it hands on, and before
// the grid area, which takes the filter bar and the profile panel made here.
void TfQuorvel::setUpOrder() {
    m_filterBar = new FilterBar(this);
    m_filterBar->hide();
    m_order = new GridOrder(strgrd, m_model, m_filterBar, m_tools->rowWindow());
    m_order->sortByCaptionsOf(m_tools->frozenColumns()->captions());
    // Sorting or filtering may change how many rows are shown, so the count is written again. With
    // no file the pointer is null and the label says so.
    connect(m_order, &GridOrder::shownChanged, this,
            [this] { showRecordCount(m_model->file().get()); });
    m_profilePanel = new ProfilePanel(this);
    m_profilePanel->hide();
    m_profiler = new ColumnProfiler(strgrd, m_model, m_order, m_profilePanel,
                                    m_tools->columnLayout(), m_tools->captionMenu());
}

// Gives the opened file its way to load with a progress display, then ties its three signals to
// what the window says: growth changes widths and count, a change on disk the notice alone, and
// the end of counting the count.
void TfQuorvel::setUpOpenedFile() {
    m_openedFile = std::make_unique<OpenedFile>(
        OpenedFile::Parts{strgrd, m_model, m_order, m_tools->rowWindow(), btnReload,
                          btnStopCounting},
        [this](const LoadRequest& request, LoadProgress& progress) {
            return loadWithProgress(request, progress);
        });
    connect(m_openedFile.get(), &OpenedFile::grown, this,
            [this](std::shared_ptr<const DataFile> before, std::shared_ptr<const DataFile> file) {
                // Without an earlier state there are no field widths to compare with, so the
                // columns keep theirs and only the count is refreshed.
                if (before)
                    m_fit->widenColumns(before->widestFields(), file->widestFields());
                showRecordCount(file.get());
            });
    connect(m_openedFile.get(), &OpenedFile::outdated, this,
            [this] { showNotice(m_model->file().get()); });
    // Once counting has ended the label drops its "so far" wording, and the counting notice gives
    // way to what holds for the whole file.
    connect(m_openedFile.get(), &OpenedFile::countEnded, this,
            [this] { showRecordCount(m_model->file().get()); });
}

// bind wires a signal to a method without arguments and sends each call through runHandler. The
// connected lambda takes no parameters, so Qt drops what the signal carries, such as the checked
// flag of clicked.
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
    bind(btnReload, &QPushButton::clicked, &TfQuorvel::btnReloadClick);
    // Written out because the call goes to the opened file, while bind takes only methods of the
    // window.
    connect(btnStopCounting, &QPushButton::clicked, this,
            [this] { runHandler([this] { m_openedFile->cancelCounting(); }); });
    bind(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated,
         &TfQuorvel::btnReloadClick);
}

// The labels and buttons must have their final size first, since the minimum size is computed from
// their geometry.
void TfQuorvel::InitWindow() {
    // Labels and buttons grow with their text, whatever font stands in for the
    // layout's; the window opens at its designed size unless they need more. It
    // narrows down to its controls at the left, those at the right folded.
    fitTextByPosition(this);
    m_area->takePlaces();
    // QRect::right() is the last pixel inside the rectangle, so one is added to get the edge: a
    // control at x 10 and 100 wide has right() 109 and ends at 110. The greatest edge of the four
    // controls counts.
    int controlsRight = 0;
    for (const QWidget* control :
         {static_cast<QWidget*>(Label1), static_cast<QWidget*>(cmbxFileType),
          static_cast<QWidget*>(btnOpenFile), static_cast<QWidget*>(btnViewRawFile)})
        controlsRight = std::max(controlsRight, control->geometry().right() + 1);
    // The grid's distance from the left edge serves as the gap at the right and at the bottom too.
    // The minimum height leaves room for four rows of the designed height below the top of the
    // grid area.
    const int margin = strgrd->x();
    setMinimumSize(std::max(controlsRight + margin, m_area->foldedWidth()),
                   m_area->top() + 4 * GridTools::kDesignedRowHeight + margin);
    m_area->layOut();
    // What saves cut short by a killed Quorvel left goes before the list is read.
    TypeStore::removeLeftovers();
    runHandler([this] { FillTypeList(); });
    strgrd->horizontalHeader()->setDefaultSectionSize(kDefaultColumnWidth);
    for (int c = 0; c < m_model->columnCount(); ++c)
        strgrd->horizontalHeader()->resizeSection(c, kDefaultColumnWidth);
}

void TfQuorvel::closeEvent(QCloseEvent* event) {
    saveWindowPlacement(this);
    QWidget::closeEvent(event);
}

// Also called after each use of the describer, which may have added or deleted types.
void TfQuorvel::FillTypeList() {
    cmbxFileType->setTypes(TypeStore::loadTypeList());
}

// Empties the rows but leaves DataFilePath and the file label alone, because splitAgain reads the
// label to open the same file under another type. A caller that gives the file up calls
// clearFileLabels as well.
void TfQuorvel::ClearGrid() {
    m_model->clearRows(kRowsAfterTypeChoice);
    m_order->reset();
    m_openedFile->follow();
}

// Loads the same path with the split and delimiter already in use; the type's description is not
// read again.
void TfQuorvel::btnReloadClick() {
    if (!m_model->file())
        return;
    // Taken before the load, which replaces the rows.
    const std::optional<CellPosition> current = m_tools->rowWindow()->current();
    if (!LoadDataFile())
        return;
    // Rows count from zero, so with 500 rows shown a current row of 499 is returned to and one of
    // 500 is not. A file that became shorter thus leaves the position where the load put it.
    if (current && current->row < m_model->shownRowCount())
        m_tools->rowWindow()->goTo(*current);
}

// A guess takes precedence over the type name, so whoever switches to a listed type must reset
// m_guess before calling this.
void TfQuorvel::LoadTypeDescription() {
    m_type = m_guess ? m_guess->description : TypeStore::readTypeDescription(FileTypeName);
    // The two counts part at zero: a description of 0 columns gives NumberOfColumns 0, while the
    // grid still gets one column. A count above kMostColumns is cut to it.
    NumberOfColumns = std::clamp(m_type.numberOfColumns, 0, kMostColumns);
    m_model->setColumnCount(std::max(1, NumberOfColumns));
    m_model->setCaptions(typeCaptions(m_model->columnCount()));
    // A guess is nobody's type: its columns are laid out plainly.
    m_tools->columnLayout()->arrangeFor(m_guess ? QString() : FileTypeName);
}

// For a guess, the list is cut or padded to exactly count entries: three captions asked for five
// come back with two copies of missing at the end. Callers index the result up to the count they
// asked for.
QStringList TfQuorvel::typeCaptions(int count, const QString& missing) const {
    if (!m_guess)
        return TypeStore::readCaptions(FileTypeName, count, missing);
    QStringList captions = m_guess->captions.mid(0, count);
    while (captions.size() < count)
        captions.append(missing);
    return captions;
}

// Needs NumberOfColumns as LoadTypeDescription has just set it, so it is called after that.
void TfQuorvel::LoadColumnCaptions() {
    QStringList captions = typeCaptions(NumberOfColumns);
    for (QString& caption : captions)
        caption = trimmed(caption);
    m_model->setCaptions(captions);
}

// A choice made by the user also splits the file on screen again. selectType leaves that out,
// since openUnderType goes on to open a file of its own.
void TfQuorvel::cmbxFileTypeCloseUp() {
    if (useChosenType())
        splitAgain();
}

// Makes the selected entry the type in use. With nothing selected it only disables the open button
// and returns false, and the earlier type and the rows stay.
bool TfQuorvel::useChosenType() {
    const int selected = cmbxFileType->currentIndex();
    btnOpenFile->setEnabled(selected >= 0);
    if (selected < 0)
        return false;
    ClearGrid();
    // Must come before LoadTypeDescription, which would otherwise take the guess's description
    // instead of the chosen type's.
    m_guess.reset();
    FileTypeName = trimmed(cmbxFileType->itemText(selected));
    LoadTypeDescription();
    LoadColumnCaptions();
    Settings::setLastType(FileTypeName);
    return true;
}

// Expects the rows to have been cleared by the caller. The path is copied from the label before
// anything is opened, and an empty label means no file was shown, in which case nothing is loaded.
void TfQuorvel::splitAgain() {
    // The file shown is still the same file: it is split under the type now
    // chosen. With none, or should that fail, no label tells of rows gone.
    const QString shown = lblFileOrigin->text();
    bool split = false;
    try {
        split = !shown.isEmpty() && openDataFile(shown);
    } catch (...) {
        clearFileLabels();
        throw;
    }
    if (!split)
        clearFileLabels();
}

// The path, the label and the raw view button change together, so the button cannot be pressed
// without a path. The null file turns the count into "No Records" and empties the notice.
void TfQuorvel::clearFileLabels() {
    DataFilePath.clear();
    lblFileOrigin->clear();
    btnViewRawFile->setEnabled(false);
    showRecordCount(nullptr);
}

void TfQuorvel::selectType(int typeIndex) {
    cmbxFileType->setCurrentIndex(typeIndex);
    useChosenType();
}

// Returns to the state without a type: an empty FileTypeName is what the loading, notice and
// export code test for. The columns are set to kColumnsWithoutType with as many empty captions.
void TfQuorvel::forgetType() {
    m_guess.reset();
    cmbxFileType->setCurrentIndex(-1);
    cmbxFileType->setEditText(QString());
    btnOpenFile->setEnabled(false);
    FileTypeName.clear();
    NumberOfColumns = 0;
    m_model->setColumnCount(kColumnsWithoutType);
    m_model->setCaptions(QStringList(kColumnsWithoutType));
    m_tools->columnLayout()->arrangeFor(QString());
}

// A last type that is no longer listed has no index, and the window then starts without a type.
void TfQuorvel::restoreLastType() {
    const int index = cmbxFileType->indexNamed(Settings::lastType());
    if (index >= 0)
        selectType(index);
}

// A listed type stays in use whatever the chosen file is called; the file's name can still decide
// how it is split, through SplitDescriptionFor.
void TfQuorvel::btnOpenFileClick() {
    const QString chosen = getOpenFileName(this, m_lastDirectory);
    if (chosen.isEmpty())
        return;
    // A guess was the shown file's own: another file is guessed afresh.
    if (m_guess)
        openFileFrom(chosen);
    else
        openDataFile(chosen);
}

// The path, the split and the delimiter are set before loading because LoadDataFile reads them
// from the members. The folder is remembered even when the load does not succeed, while the
// labels, the column widths and the recent files are touched only after it has.
bool TfQuorvel::openDataFile(const QString& path) {
    const QString previousPath = DataFilePath;
    const QString previousDelimiter = CurrentDelimiter;
    const TypeStore::TypeDescription previousSplit = m_split;
    DataFilePath = QFileInfo(path).absoluteFilePath();
    m_lastDirectory = QFileInfo(DataFilePath).absolutePath();
    Settings::setLastFolder(m_lastDirectory);
    m_split = SplitDescriptionFor(DataFilePath);
    CurrentDelimiter = ReadDelimiterFor();
    bool loaded = false;
    try {
        loaded = LoadDataFile();
    } catch (...) {
        m_split = previousSplit;
        throw;
    }
    // A load that ended without a file puts all three members back, so that the raw view, a reload
    // and an export go on with the earlier file.
    if (!loaded) {
        DataFilePath = previousPath;
        CurrentDelimiter = previousDelimiter;
        m_split = previousSplit;
        return false;
    }
    btnViewRawFile->setEnabled(true);
    lblFileOrigin->setText(DataFilePath);
    lblFileOrigin->adjustSize();
    SizeColumns();
    m_tools->startAtFirstRow();
    // The type is stored by name, a guessed one included; an empty name records a file opened
    // without a type.
    Settings::addRecentFile({DataFilePath, FileTypeName});
    return true;
}

// The zero timer puts the opening off until the event loop runs, when the window is fully built.
// Path and type are copied into the lambda because it runs after this call has returned, and with
// the window as context it does not run once the window is destroyed.
void TfQuorvel::openAtStart(const QString& path, const QString& typeName) {
    if (path.isEmpty())
        return;
    QTimer::singleShot(0, this, [this, path, typeName] {
        runHandler([this, &path, &typeName] { openFileFrom(path, typeName); });
    });
}

// Looks for the type in three steps: the name given, the type the file's name leads to, and last a
// guess. An unknown name brings a warning, but the file is opened all the same by the later steps.
void TfQuorvel::openFileFrom(const QString& path, const QString& typeName) {
    int index = -1;
    if (!typeName.isEmpty()) {
        index = cmbxFileType->indexNamed(typeName);
        if (index < 0)
            showMessage(MessageKind::Warning,
                        QString::fromLatin1(QuorvelConst::kNoSuchTypeFormat).arg(typeName));
    }
    openUnderType(index >= 0 ? index : cmbxFileType->indexForFile(path), path);
}

// The type is chosen first because loading takes the column count and the type name from it.
void TfQuorvel::openUnderType(int typeIndex, const QString& path) {
    if (typeIndex < 0) {
        openWithNoMatchingType(path);
        return;
    }
    selectType(typeIndex);
    openDataFile(path);
}

// The earlier type is dropped before guessing. If no guess can be made, the file is still opened,
// with FileTypeName empty, so its cells stay empty.
void TfQuorvel::openWithNoMatchingType(const QString& path) {
    forgetType();
    ClearGrid();
    if (const std::optional<TypeChoice::GuessedType> guessed = TypeChoice::guessType(path)) {
        // A type guessed from the file's first lines, shown until it is saved or
        // another type is chosen.
        m_guess = guessed->guess;
        // FileTypeName holds the plain name, which the describer is later offered as a suggestion;
        // only the text in the type box carries "(guessed)".
        FileTypeName = guessed->name;
        cmbxFileType->setEditText(
            QString::fromLatin1(QuorvelConst::kGuessedTypeFormat).arg(FileTypeName));
        btnOpenFile->setEnabled(true);
        LoadTypeDescription();
        LoadColumnCaptions();
    }
    openDataFile(path);
}

// The work captures request and progress by reference, so both must live until runWithProgress
// returns with the file.
std::shared_ptr<const DataFile> TfQuorvel::loadWithProgress(const LoadRequest& request,
                                                            LoadProgress& progress) {
    return runWithProgress(
        this, QStringLiteral("Opening %1 ...").arg(QFileInfo(request.path).fileName()), progress,
        [&request, &progress] { return loadDataFile(request, &progress); });
}

// Loads DataFilePath under the type and split in use. It returns false, with a file released
// beforehand put back if possible, when the load ends without a file.
bool TfQuorvel::LoadDataFile() {
    // Without a type no field is cut: every cell stays empty.
    LoadRequest request{DataFilePath, FileTypeName.isEmpty() ? QString() : CurrentDelimiter,
                        m_model->columnCount()};
    TypeChoice::splitAs(m_split, request);
    // Differs from the column count given above when the type has 0 columns: the grid then has one
    // column, but no field is asked for.
    request.fields = FileTypeName.isEmpty() ? 0 : NumberOfColumns;
    // A search through the file shown would keep it in memory beside the next one.
    m_tools->stopSearch();
    // A large file on screen is let go before the next is read, so that both are not held at once.
    // From here on, each way out without a new file has to call restoreReleasedFile.
    m_openedFile->releaseIfLarge(largeFileSize);
    FirstRows rows;
    try {
        auto progress = std::make_shared<LoadProgress>();
        if (loadObserver)
            loadObserver(request, *progress);
        rows = loadFirstRows(
            this, QStringLiteral("Opening %1 ...").arg(QFileInfo(request.path).fileName()), request,
            progress);
    } catch (...) {
        restoreReleasedFile();
        throw;
    }
    // Keeps a pointer of its own, since rows is moved into showFirst and the file is still used
    // after that.
    const std::shared_ptr<const DataFile> file = rows.file;
    if (!file) {
        restoreReleasedFile();
        return false;
    }
    // Each field cut without a type is refused with this message; a file of no
    // records has none to cut, and opens empty.
    if (FileTypeName.isEmpty() && file->lineCount() > 0)
        showMessage(MessageKind::Error, QString::fromLatin1(QuorvelConst::kNoFileTypeSelected));
    // A large file's first rows are shown at once, the rest as it is counted.
    m_openedFile->showFirst(std::move(rows), request, NumberOfColumns);
    // The number format comes from the split chosen for this file, which may be another
    // description than the type in the box.
    m_order->setNumberFormat(m_split.numbers);
    showRecordCount(file.get());
    showHeaderCaptions(*file);
    return true;
}

// Undoes releaseIfLarge after a load that brought no file. If the earlier file cannot be had
// again, its rows and count are cleared too, so that the window does not describe rows it lacks.
void TfQuorvel::restoreReleasedFile() {
    switch (m_openedFile->restore()) {
    case OpenedFile::Restored::Nothing:
        break;
    case OpenedFile::Restored::Shown:
        // The file may have changed on disk since it was shown.
        showRecordCount(m_model->file().get());
        break;
    case OpenedFile::Restored::Gone:
        ClearGrid();
        showRecordCount(nullptr);
        break;
    }
}

// The description named after the data file comes before the type in use: books.csv is split as
// "Books" says even while another type is chosen. Only the splitting follows it; the columns and
// captions remain those of the type in use.
TypeStore::TypeDescription TfQuorvel::SplitDescriptionFor(const QString& path) const {
    return TypeStore::descriptionForDataFile(path).value_or(m_type);
}

// The filtered form is tested first, so it is also used while a file is still being counted: 120
// rows kept of 5000 read "120 of 5,000 Rows". The notice is refreshed here as well, so callers
// need not do it after a new count.
void TfQuorvel::showRecordCount(const DataFile* file) {
    if (file && m_order->filtered())
        lblRecCount->setText(QString::fromLatin1(QuorvelConst::kFilteredRowsFormat)
                                 .arg(qulonglong(m_model->shownRowCount()))
                                 .arg(qulonglong(file->lineCount())));
    else if (file && m_openedFile->counting())
        lblRecCount->setText(
            QString::fromLatin1(QuorvelConst::kRowsSoFarFormat).arg(qulonglong(file->lineCount())));
    else
        lblRecCount->setText(file ? QuorvelConst::rowsText(file->lineCount())
                                  : QString::fromLatin1(QuorvelConst::kNoRecords));
    lblRecCount->adjustSize();
    showNotice(file);
}

// Builds one text from parts in a fixed order: the guess, the change on disk, the load findings,
// then the records left out or unsorted. While counting, the counting notice takes the place of
// the load findings. A part is joined with a blank and the result trimmed, so an empty neighbour
// leaves no stray blank.
void TfQuorvel::showNotice(const DataFile* file) {
    QString notice =
        file ? QuorvelConst::loadNotice(file->notes(), file->lineCount(), NumberOfColumns,
                                        FileTypeName.isEmpty() ? QString() : CurrentDelimiter)
             : QString();
    // What is said of the records counted so far may not hold for the whole file.
    if (file && m_openedFile->counting())
        notice = QString::fromLatin1(QuorvelConst::kCountingNotice);
    else if (file && m_openedFile->cutShort())
        notice =
            (QString::fromLatin1(QuorvelConst::kCountCutShortNotice) + u' ' + notice).trimmed();
    if (file && m_openedFile->change())
        notice = (QuorvelConst::outdatedNotice(*m_openedFile->change()) + u' ' + notice).trimmed();
    // A count of zero skips the sentence, and without a file the order is not asked at all.
    if (const std::size_t leftOut = file ? m_order->recordsLeftOut() : 0)
        notice = (notice + u' ' + QuorvelConst::leftOutNotice(leftOut)).trimmed();
    if (const std::size_t unsorted = file ? m_order->recordsUnsorted() : 0)
        notice = (notice + u' ' + QuorvelConst::unsortedNotice(unsorted)).trimmed();
    // A guessed type is news, not a fault: the notice is red only with a fault.
    const bool warning = !notice.isEmpty() && !m_openedFile->counting();
    // Added after warning was worked out, so a guess alone does not turn the label red.
    if (file && m_guess)
        notice = (QString::fromLatin1(QuorvelConst::kGuessedTypeNotice) + u' ' + notice).trimmed();
    lblNotice->setText(notice);
    lblNotice->setVisible(!notice.isEmpty());
    // The label is recoloured only when its state flips. Before the first time the property is
    // unset and reads as false.
    if (lblNotice->property("warning").toBool() != warning) {
        lblNotice->setProperty("warning", warning);
        ReadableColour::keepLabelReadable(lblNotice);
    }
    // The notice may have appeared, gone or changed its length, so the space for the grid is
    // worked out again.
    m_area->layOut();
}

void TfQuorvel::showHeaderCaptions(const DataFile& file) {
    // The type's own captions first; an empty one shows the header line's field.
    LoadColumnCaptions();
    if (!file.hasHeader())
        return;
    // Read again with an empty text for missing captions, so that a caption the type lacks can be
    // told from one it has. With stored captions "Title", "" and "Price" and a header line of t,
    // isbn and p, the grid shows Title, isbn and Price.
    const QStringList stored = typeCaptions(NumberOfColumns, QString());
    const QStringList header = file.headerCells(NumberOfColumns);
    QStringList captions = m_model->captions();
    for (int c = 0; c < NumberOfColumns; ++c) {
        if (trimmed(stored[c]).isEmpty())
            captions[c] = header[c];
    }
    m_model->setCaptions(captions);
}

// Asks for one caption per grid column rather than per NumberOfColumns, which can be 0 while the
// grid has a column.
void TfQuorvel::SizeColumns() {
    m_fit->sizeColumns(typeCaptions(m_model->columnCount()));
}

void TfQuorvel::openRecentFile(const QString& path, const QString& typeName) {
    m_recentFiles->choose({path, typeName});
}

// Needs at least one path, as the first is taken without a test. The message on several files
// comes before the opening.
void TfQuorvel::openDropped(const QStringList& paths) {
    if (paths.size() > 1)
        showMessage(MessageKind::Information,
                    QString::fromLatin1(QuorvelConst::kOnlyFirstDroppedFormat)
                        .arg(paths.size())
                        .arg(QFileInfo(paths.first()).fileName()));
    openFileFrom(paths.first());
}

void TfQuorvel::btnViewRawFileClick() {
    ShowRawView(DataFilePath);
}

// With a guess in use the button saves that guess; otherwise it opens the describer on the type in
// use and then brings the window into line with what was saved or deleted there.
void TfQuorvel::btnCreateNewFileTypeClick() {
    if (m_guess) {
        saveGuessedType();
        return;
    }
    const QStringList touched = ShowFileTypeDescriber(FileTypeName);
    FillTypeList();
    // A type in use that was changed is read again, as when it is chosen; one that
    // was deleted is no longer chosen.
    const bool inUse = std::any_of(touched.begin(), touched.end(), [this](const QString& name) {
        // Without a type in use nothing matches, and the window stays as it is.
        return !FileTypeName.isEmpty() && TypeStore::sameTypeName(name, FileTypeName);
    });
    if (!inUse)
        return;
    ClearGrid();
    // A name touched but still listed was changed, so its description is read and the file split
    // again. One no longer listed was deleted: the type, the open button and the file labels are
    // cleared.
    if (IsTypeNameTaken(FileTypeName)) {
        LoadTypeDescription();
        LoadColumnCaptions();
        splitAgain();
    } else {
        FileTypeName.clear();
        cmbxFileType->setEditText(QString());
        btnOpenFile->setEnabled(false);
        clearFileLabels();
    }
}

// The describer gets a pointer into m_guess, which therefore must not be reset before the dialog
// has returned.
void TfQuorvel::saveGuessedType() {
    const QStringList saved = ShowFileTypeDescriber(QString(), FileTypeName, &*m_guess);
    FillTypeList();
    // Once saved, the file is shown under the type it will be found by when
    // opened again, or else under the type saved last, whatever its name.
    int named = cmbxFileType->indexForFile(DataFilePath);
    // Walks backwards, as i is lowered before use: of two names, saved[1] is tried first, then
    // saved[0]. Deleted types are in the list too, but they have no index and are passed over. The
    // loop does not run if the file's name already led to a type.
    for (qsizetype i = saved.size(); named < 0 && i-- > 0;)
        named = cmbxFileType->indexNamed(saved[i]);
    // Nothing usable was saved, so the guess stays in use.
    if (named < 0)
        return;
    // Reset first, so that the description and captions below are read from the saved type.
    m_guess.reset();
    cmbxFileType->setCurrentIndex(named);
    FileTypeName = trimmed(cmbxFileType->itemText(named));
    LoadTypeDescription();
    LoadColumnCaptions();
    // Brings the notice up to date, which no longer says that the type was guessed.
    showRecordCount(m_model->file().get());
    Settings::setLastType(FileTypeName);
}

void TfQuorvel::btnHelpClick() {
    showHelpWindow(QString::fromLatin1(QuorvelConst::kHelpTitle), QuorvelConst::helpText());
}

void TfQuorvel::btnAboutClick() {
    ShowAboutBox();
}
