#pragma once

#include <functional>
#include <QObject>
#include <QStringList>

class QWidget;

// Files dropped on a window. A drag that carries local files is taken unless a
// modal window (a dialog, a load's progress) holds the application; once the
// drop has completed, its local files are handed to take, in order, through
// runHandler.
class FileDrops : public QObject {
    Q_OBJECT
public:
    using Take = std::function<void(const QStringList& paths)>;

    FileDrops(QWidget* window, Take take);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    Take m_take;
};
