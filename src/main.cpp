#include "QuorvelMain.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Lets the desktop match the window to the installed quorvel.desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvel"));
    TfQuorvel window;
    window.show();
    return app.exec();
}
