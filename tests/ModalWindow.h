#pragma once

#include <functional>
#include <QApplication>
#include <QTimer>

// Runs open, which brings up a modal window of type Dialog and waits until it
// closes. Once the window is up and the active modal one, inspect runs on it and
// the window is closed, so that open returns. When no such window comes up,
// inspect does not run.
template <typename Dialog>
void whileModalOpen(const std::function<void()>& open,
                    const std::function<void(Dialog&)>& inspect) {
    QTimer::singleShot(0, [&inspect] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        inspect(*dialog);
        dialog->close();
    });
    open();
}
