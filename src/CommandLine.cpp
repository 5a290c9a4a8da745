#include "CommandLine.h"

#include <cstdio>
#include <QCommandLineParser>
#include <QFile>

namespace {

QString usageText(const QCommandLineParser& parser) {
    // The parser names the program after argv[0], or not at all before the
    // application exists: the usage line names it as installed.
    QString text = parser.helpText();
    const qsizetype lineEnd = text.indexOf(u'\n');
    text.replace(0, lineEnd, QStringLiteral("Usage: quorvel [options] [FILE]"));
    return text;
}

CommandLine usageError(const QString& problem, const QCommandLineParser& parser) {
    CommandLine result;
    result.outcome = CommandLine::Outcome::UsageError;
    result.text = QStringLiteral("quorvel: %1\n%2").arg(problem, usageText(parser));
    return result;
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Shows the lines of a delimited text file as a grid, split into fields\n"
                       "by a file type described in Quorvel."));
    // Qt's own help option would add "--help-all", whose text lists the
    // application's options only once the application exists.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption type(
        QStringLiteral("type"),
        QStringLiteral("Show FILE as type <name>. Without it, the type whose name\n"
                       "is FILE's name up to its first dot."),
        QStringLiteral("name"));
    parser.addOption(type);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The file to show."),
                                 QStringLiteral("[FILE]"));

    if (!parser.parse(arguments))
        return usageError(parser.errorText(), parser);
    CommandLine result;
    if (parser.isSet(help)) {
        result.outcome = CommandLine::Outcome::Help;
        result.text = usageText(parser);
        return result;
    }
    if (parser.isSet(version)) {
        result.outcome = CommandLine::Outcome::Version;
        result.text = QStringLiteral("quorvel %1\n").arg(QStringLiteral(QUORVEL_VERSION));
        return result;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return usageError(QStringLiteral("one FILE at most, not %1.").arg(files.size()), parser);
    result.typeName = parser.value(type);
    if (parser.isSet(type) && result.typeName.trimmed().isEmpty())
        return usageError(QStringLiteral("--type needs the name of a type."), parser);
    result.file = files.value(0);
    return result;
}

bool mayHoldApplicationOptions(const QStringList& arguments) {
    for (const QString& argument : arguments.sliced(std::min<qsizetype>(1, arguments.size()))) {
        if (argument == u"--")
            return false;
        if (argument.size() > 2 && argument[0] == u'-' && argument[1] != u'-')
            return true;
    }
    return false;
}

QStringList argumentsOf(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QFile::decodeName(argv[i]));
    return arguments;
}

int printAndEnd(const CommandLine& commandLine) {
    std::FILE* stream = commandLine.outcome == CommandLine::Outcome::UsageError ? stderr : stdout;
    std::fputs(commandLine.text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
    return commandLine.exitStatus();
}
