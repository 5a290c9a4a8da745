#pragma once

#include <functional>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStringList>
#include <QTest>
#include <QTimer>

namespace MenuDriver {

// Runs open, which brings up a popup menu and waits until it closes; once it is
// up, runs use on it (which should close it). False when no menu came up.
inline bool whileMenuOpen(const std::function<void()>& open,
                          const std::function<void(QMenu&)>& use) {
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        poll.stop();
        seen = true;
        use(*menu);
        if (menu->isVisible())
            menu->close();
    });
    poll.start();
    open();
    const bool seenInTime = QTest::qWaitFor([&seen] { return seen; }, 2000);
    poll.stop();
    return seenInTime;
}

inline QStringList actionTexts(const QMenu& menu) {
    QStringList out;
    for (const QAction* a : menu.actions())
        out << a->text();
    return out;
}

// The menu's entry of text; nullptr when there is none.
inline QAction* entry(const QMenu& menu, const QString& text) {
    for (QAction* a : menu.actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

} // namespace MenuDriver
