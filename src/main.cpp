#include "platform/HugePageHeap.h"
#include "QuorvelMain.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // Ten million rows of a large file take 80 MB of heap in the grid's header.
    restartWithHugePageHeap(argv);
    QApplication app(argc, argv);
    // Lets the desktop match the window to the installed quorvel.desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvel"));
    TfQuorvel window;
    window.show();
    return app.exec();
}
