// Renders the main window with a data file loaded and saves it as a PNG, for
// the README. The window starts in a folder laid out like examples/: the type
// list FileTypes.txt, and the descriptions under config/quorvel/, where the
// window also remembers the type and file (tools/screenshot.sh hands it a copy).

#include "ui/Dialogs.h"
#include "QuorvelMain.h"

#include <cstdio>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

int fail(const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return 1;
}

QString absoluteArgument(const char* argument) {
    return QFileInfo(QString::fromLocal8Bit(argument)).absoluteFilePath();
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 5)
        return fail(QStringLiteral("usage: quorvel_screenshot FOLDER TYPE DATAFILE OUTPUT.png"));
    const QString folder = absoluteArgument(argv[1]);
    const QString typeName = QString::fromLocal8Bit(argv[2]);
    const QString dataFile = absoluteArgument(argv[3]);
    const QString output = absoluteArgument(argv[4]);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder + QStringLiteral("/config")));
    if (!QDir::setCurrent(folder))
        return fail(QStringLiteral("no folder %1").arg(folder));

    QApplication app(argc, argv);
    bool failed = false;
    DialogSeams::setMessageHandler([&failed](const ShownMessage& message) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(message.caption), qPrintable(message.text));
        failed = true;
        return MessageAnswer::Ok;
    });
    DialogSeams::setOpenFileHandler([&dataFile](const QString&) { return dataFile; });

    TfQuorvel window;
    window.show();
    const int type = window.cmbxFileType->findText(typeName);
    if (type < 0)
        return fail(QStringLiteral("no type %1 in %2/FileTypes.txt").arg(typeName, folder));
    window.cmbxFileType->setCurrentIndex(type);
    window.cmbxFileTypeCloseUp();
    window.btnOpenFile->click();
    QApplication::processEvents();
    if (failed)
        return 1;
    if (!window.grab().save(output, "PNG"))
        return fail(QStringLiteral("cannot write %1").arg(output));
    return 0;
}
