#include "QuorvelMain.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    TfQuorvel window;
    window.show();
    return app.exec();
}
