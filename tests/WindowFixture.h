#pragma once

#include "MainWindowDriver.h"
#include "QuorvelMain.h"
#include "TestEnvironment.h"
#include "ui/GridModel.h"
#include "ui/GridTools.h"
#include "ui/RowWindow.h"

#include <functional>
#include <QAction>
#include <QApplication>
#include <QTableView>
#include <QTest>

namespace MainWindowDriver {

// Gives the grid's view a window of rows rows for one test.
class WindowRows {
public:
    explicit WindowRows(int rows) { GridModel::windowRows = rows; }
    ~WindowRows() { GridModel::windowRows = m_old; }
    WindowRows(const WindowRows&) = delete;
    WindowRows& operator=(const WindowRows&) = delete;

private:
    const int m_old = GridModel::windowRows;
};

// A main window of a test's own, in an environment of its own whose types are
// written before the window reads its type list; files are put in its grid as a
// user does. Tests derive their own fixture from it, adding what they look at.
struct WindowFixture {
    using WriteTypes = std::function<void(const TestEnvironment&)>;

    explicit WindowFixture(const WriteTypes& writeTypes) : typesWritten((writeTypes(env), true)) {}

    TestEnvironment env;
    const bool typesWritten;
    TfQuorvel w;

    // Puts the window on screen, active, with the listed type at index chosen;
    // false when one of these fails. Call it as QVERIFY(showWithType()).
    [[nodiscard]] bool showWithType(int index = 0) {
        w.show();
        w.activateWindow();
        if (!QTest::qWaitForWindowActive(&w) || !chooseType(w, index))
            return false;
        // The offscreen platform leaves the closed drop-down list the active window.
        QApplication::setActiveWindow(&w);
        return true;
    }
    // Writes bytes to name in the working directory and opens it through the
    // open dialog.
    void openBytes(const QString& name, const QByteArray& bytes) {
        openFile(w, env, env.writeFile(name, bytes));
    }

    GridModel* model() const { return w.gridModel(); }
    QModelIndex current() const { return w.strgrd->currentIndex(); }
    // The current cell's row among all shown rows, in and out of the grid's
    // window; -1 when there is none.
    qsizetype currentRow() const {
        const auto cell = w.gridTools()->rowWindow()->current();
        return cell ? qsizetype(cell->row) : -1;
    }
    // The grid's action (an item of its context menu) named text; nullptr when
    // there is none.
    QAction* action(const QString& text) const {
        for (QAction* action : w.strgrd->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }
};

} // namespace MainWindowDriver
