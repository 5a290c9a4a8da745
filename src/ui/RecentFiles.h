#pragma once

#include "platform/Settings.h"

#include <functional>
#include <QObject>
#include <QString>

class QMenu;
class QToolButton;
class QWidget;

// The recent files menu of a tool button, filled from the settings each time it
// drops down; Ctrl+R anywhere in the window drops it down. A file chosen that has
// gone is taken off the list with a message; one still there is handed to open.
class RecentFiles : public QObject {
    Q_OBJECT
public:
    struct Texts {
        QString none;       // the menu's only item when the list is empty
        QString goneFormat; // said of a file that has gone, %1 its path
    };
    using Open = std::function<void(const Settings::RecentFile& file)>;

    RecentFiles(QToolButton* button, QWidget* window, Texts texts, Open open);

    // As choosing file from the menu does.
    void choose(const Settings::RecentFile& file);

private:
    void fill();

    QMenu* m_menu;
    Texts m_texts;
    Open m_open;
};
