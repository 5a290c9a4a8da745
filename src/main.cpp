#include "CommandLine.h"
#include "ExportCommand.h"
#include "QuorvelMain.h"

#include <QApplication>
#include <QCoreApplication>

int main(int argc, char* argv[]) {
    // Help, version and usage errors need no display: they are answered before the
    // application starts, unless the application may have options of its own to take.
    const QStringList arguments = argumentsOf(argc, argv);
    const CommandLine early = parseCommandLine(arguments);
    if (early.endsAtOnce() && !mayHoldApplicationOptions(arguments))
        return printAndEnd(early);
    // An export needs no display: no window is made.
    if (early.outcome == CommandLine::Outcome::Export) {
        QCoreApplication app(argc, argv);
        return runExport(early);
    }
    QApplication app(argc, argv);
    const CommandLine commandLine = parseCommandLine(QCoreApplication::arguments());
    if (commandLine.endsAtOnce())
        return printAndEnd(commandLine);
    // Lets the desktop match the window to the installed quorvel.desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvel"));
    TfQuorvel window;
    window.show();
    window.openAtStart(commandLine.file, commandLine.typeName);
    return app.exec();
}
