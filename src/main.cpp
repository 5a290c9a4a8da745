#include "CommandLine.h"
#include "QuorvelMain.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // Help, version and usage errors need no display: they are answered before the
    // application starts, unless the application may have options of its own to take.
    const QStringList arguments = argumentsOf(argc, argv);
    if (const CommandLine early = parseCommandLine(arguments);
        early.endsAtOnce() && !mayHoldApplicationOptions(arguments))
        return printAndEnd(early);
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
