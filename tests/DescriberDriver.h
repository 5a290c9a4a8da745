#pragma once

// Driving the type describer through its widgets: typing, pasting, laying out
// elements and reading what it shows. Shared by the describer tests.

#include "core/types/TypeStore.h"
#include "MainWindowDriver.h"
#include "ModalWindow.h"
#include "NewFileTypeDescriberForm.h"
#include "QuorvelMain.h"
#include "TestEnvironment.h"
#include "ui/GridModel.h"
#include <csignal>
#include <memory>
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QSpinBox>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QTimer>
#include <sys/resource.h>

using namespace MainWindowDriver;

namespace DescriberDriver {

inline const QColor kLightBlue(144, 200, 255);

// Makes every write that would grow a file beyond the given size fail, as a full
// disk does; unlike file permissions this also holds when the tests run as root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : m_handler(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        const rlimit limit{bytes, m_previous.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    void (*m_handler)(int);
};

inline QColor baseColour(const QWidget* box) {
    return box->palette().color(QPalette::Base);
}

inline QColor windowColour(const QWidget* box) {
    return QApplication::palette(box).color(QPalette::Base);
}

// Shows the dialog and waits until it is active, the way ShowFileTypeDescriber
// leaves it; false when it does not become active. Call it as
// QVERIFY(showAndWaitActive(d)) so that the test stops there.
[[nodiscard]] bool showAndWaitActive(TfNewFileTypeDescriber& d) {
    d.show();
    return QTest::qWaitForWindowActive(&d);
}

// Types text key by key; characters without a key of their own arrive as
// text, as from a keyboard layout that has them.
inline void typeKeys(QWidget* box, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(box, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Clicks into a box (as a user does, moving the focus there) and types text.
inline void typeInto(QWidget* box, const QString& text) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    QTest::keyClicks(box, text);
}

// Types text over the whole of the delimiter box.
inline void setDelimiterText(TfNewFileTypeDescriber& d, const QString& text) {
    d.edtDelimiterChar->setFocus();
    d.edtDelimiterChar->lineEdit()->selectAll();
    QTest::keyClicks(d.edtDelimiterChar, text);
}

// Types a name and a delimiter, as every save needs.
inline void nameAndDelimiter(TfNewFileTypeDescriber& d, const QString& name,
                             const QString& delimiter = ",") {
    typeInto(d.edtFileTypeName, name);
    setDelimiterText(d, delimiter);
}

// Types text over the whole of the element count box.
inline void setCountText(TfNewFileTypeDescriber& d, const QString& text) {
    d.edtNumElements->setFocus();
    d.edtNumElements->selectAll();
    QTest::keyClicks(d.edtNumElements, text);
}

inline void setCount(TfNewFileTypeDescriber& d, int n) {
    setCountText(d, QString::number(n));
}

// Lays out n rows and types the captions into the first of them.
inline void layOut(TfNewFileTypeDescriber& d, int n, const QStringList& captions = {}) {
    setCount(d, n);
    QTest::mouseClick(d.btnCreateList, Qt::LeftButton);
    for (int i = 0; i < captions.size(); ++i)
        typeInto(d.edtElement[std::size_t(i)], captions[i]);
}

// Puts text on the clipboard and pastes it into a box with Ctrl+V.
inline void pasteInto(QWidget* box, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

inline int visibleRows(const TfNewFileTypeDescriber& d) {
    int shown = 0;
    for (int i = 0; i < TfNewFileTypeDescriber::kMostElements; ++i) {
        const bool label = d.lblEl[std::size_t(i)]->isVisible();
        if (label != d.edtElement[std::size_t(i)]->isVisible())
            return -1;
        shown += label ? 1 : 0;
    }
    return shown;
}

inline QPoint arrowCentre(QSpinBox* box, QStyle::SubControl arrow) {
    QStyleOptionSpinBox option;
    option.initFrom(box);
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    return box->style()->subControlRect(QStyle::CC_SpinBox, &option, arrow, box).center();
}

} // namespace DescriberDriver
