#pragma once

#include "QuorvelMain.h"
#include "TestEnvironment.h"
#include "ui/GridModel.h"

#include <QAbstractItemView>
#include <QTableView>
#include <QTest>

// Drives the main window the way a user does.
namespace MainWindowDriver {

// Drops the type list down and clicks item index; -1 closes it with Esc instead.
// False when the list does not drop down or does not close up again; call it as
// QVERIFY(chooseType(...)) so that the test stops there.
[[nodiscard]] inline bool chooseType(TfQuorvel& window, int index) {
    QComboBox* box = window.cmbxFileType;
    box->showPopup();
    QAbstractItemView* list = box->view();
    if (!QTest::qWaitFor([list] { return list->isVisible(); }))
        return false;
    if (index < 0) {
        QTest::keyClick(list, Qt::Key_Escape);
    } else {
        const QModelIndex item = list->model()->index(index, box->modelColumn());
        list->scrollTo(item);
        const QPoint centre = list->visualRect(item).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    }
    if (!QTest::qWaitFor([list] { return !list->isVisible(); }))
        return false;
    QCoreApplication::processEvents(); // the close-up is delivered after the choice
    return true;
}

// Clicks "Open a Specific File" and answers the open dialog with path. A large
// file shows its first rows while the rest is counted: unless firstRows, this
// waits until it is all counted, as a user who waits a moment finds it.
inline void openFile(TfQuorvel& window, TestEnvironment& env, const QString& path,
                     bool firstRows = false) {
    env.openAnswers.append(path);
    QTest::mouseClick(window.btnOpenFile, Qt::LeftButton);
    // A count that does not end shows in the test's own checks of the rows.
    if (!firstRows)
        (void)QTest::qWaitFor([&window] { return window.btnStopCounting->isHidden(); }, 60000);
}

// The cells of the grid's row r as they are shown.
inline QStringList row(const TfQuorvel& window, int r) {
    QStringList out;
    for (int c = 0; c < window.gridModel()->columnCount(); ++c)
        out << window.gridModel()->cell(r, c);
    return out;
}

// The grid's captions, and its columns' widths.
inline QStringList captions(const TfQuorvel& window) {
    QStringList out;
    for (int c = 0; c < window.gridModel()->columnCount(); ++c)
        out << window.gridModel()->caption(c);
    return out;
}
inline QList<int> widths(const TfQuorvel& window) {
    QList<int> out;
    for (int c = 0; c < window.gridModel()->columnCount(); ++c)
        out << window.strgrd->columnWidth(c);
    return out;
}

// Sets the window's load settings for one test and puts them back when it ends,
// even when a check fails on the way.
class LoadSettings {
public:
    LoadSettings() = default;
    ~LoadSettings() {
        TfQuorvel::largeFileSize = m_largeFileSize;
        TfQuorvel::loadObserver = nullptr;
    }
    LoadSettings(const LoadSettings&) = delete;
    LoadSettings& operator=(const LoadSettings&) = delete;

private:
    const std::size_t m_largeFileSize = TfQuorvel::largeFileSize;
};

} // namespace MainWindowDriver
