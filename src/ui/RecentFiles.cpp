/*
 * Rebuilds a tool button's menu from the stored recent files each time it is about to show. A
 * picked file goes through choose(), which hands it to m_open or, when it no longer exists,
 * removes it from the settings.
 */
#include "ui/RecentFiles.h"

#include "ui/Dialogs.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QShortcut>
#include <QToolButton>

RecentFiles::RecentFiles(QToolButton* button, QWidget* window, Texts texts, Open open)
    : m_menu(new QMenu(button)), m_texts(std::move(texts)), m_open(std::move(open)) {
    button->setMenu(m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, &RecentFiles::fill);
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), window);
    connect(shortcut, &QShortcut::activated, button, &QToolButton::showMenu);
}

void RecentFiles::fill() {
    m_menu->clear();
    const QList<Settings::RecentFile> files = Settings::recentFiles();
    if (files.isEmpty())
        m_menu->addAction(m_texts.none)->setEnabled(false);
    for (int i = 0; i < files.size(); ++i) {
        QString shown = files[i].path;
        // A single & would mark a shortcut letter instead of being shown: a&b.csv becomes
        // a&&b.csv.
        shown.replace(u'&', QStringLiteral("&&"));
        // The first nine files can be picked by digit, 1 to 9.
        const QString text = i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(shown) : shown;
        // A copy, since the list is gone when the queued call runs.
        const Settings::RecentFile file = files[i];
        // Opened once the menu has closed, so that its messages and progress
        // come up over the window.
        connect(
            m_menu->addAction(text), &QAction::triggered, this,
            [this, file] { runHandler([this, &file] { choose(file); }); }, Qt::QueuedConnection);
    }
}

void RecentFiles::choose(const Settings::RecentFile& file) {
    if (!QFileInfo::exists(file.path)) {
        Settings::removeRecentFile(file.path);
        showMessage(MessageKind::Warning, m_texts.goneFormat.arg(file.path));
        return;
    }
    m_open(file);
}
