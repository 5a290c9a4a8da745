#include "ui/FileDrops.h"

#include "ui/Dialogs.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QWidget>

namespace {

// The local files among the addresses a drag carries, in order.
QStringList localFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files.append(url.toLocalFile());
    }
    return files;
}

} // namespace

FileDrops::FileDrops(QWidget* window, Take take) : m_window(window), m_take(std::move(take)) {
    m_window->setAcceptDrops(true);
    m_window->installEventFilter(this);
}

bool FileDrops::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::DragEnter) {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        if (!QApplication::activeModalWidget() && !localFiles(enter->mimeData()).isEmpty())
            enter->acceptProposedAction();
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files = localFiles(drop->mimeData());
        if (files.isEmpty() || QApplication::activeModalWidget())
            return true;
        drop->acceptProposedAction();
        // The drop completes first: the file manager is not kept waiting while the
        // files are opened or a message is read.
        QTimer::singleShot(0, this,
                           [this, files] { runHandler([this, &files] { m_take(files); }); });
        return true;
    }
    return QObject::eventFilter(watched, event);
}
