/*
 * Turns the program's arguments into one CommandLine value: an outcome with a text to print, or
 * the file, type and export settings to work with. parseCommandLine registers the options, parses,
 * and then checks in a fixed order, where the first problem, or a request for help or the version,
 * ends the work. Problems come back as a UsageError result carrying the message and the usage
 * text; nothing is printed until printAndEnd is called. The helpers that build and scan the
 * argument list do not use the parser.
 */
#include "CommandLine.h"

#include "core/rows/RowExport.h"

#include <cstdio>
#include <optional>
#include <QCommandLineParser>
#include <QFile>
#include <QUrl>

namespace {

QString usageText(const QCommandLineParser& parser) {
    // The parser names the program after argv[0], or not at all before the
    // application exists: the usage line names it as installed.
    QString text = parser.helpText();
    const qsizetype lineEnd = text.indexOf(u'\n');
    // Only the text before the first line break is replaced, so the break itself and the rest of
    // the parser's help stay.
    text.replace(0, lineEnd,
                 QStringLiteral("Usage: quorvel [options] [FILE]\n"
                                "       quorvel --export OUT [export options] FILE"));
    return text;
}

// Starts from a fresh CommandLine, so a type, file or export setting already taken from the
// arguments is not carried into the error.
CommandLine usageError(const QString& problem, const QCommandLineParser& parser) {
    CommandLine result;
    result.outcome = CommandLine::Outcome::UsageError;
    result.text = QStringLiteral("quorvel: %1\n%2").arg(problem, usageText(parser));
    return result;
}

// Keeps the option objects themselves, so takeExport asks the parser with the same ones that were
// registered.
struct ExportOptions {
    QCommandLineOption to, format, filter, regex, matchCase, sort, noCaptions;
};

ExportOptions addExportOptions(QCommandLineParser& parser) {
    // An empty value name makes the option a plain switch; with a name, the parser expects a value
    // after it.
    const auto option = [](const char* name, const char* description, const char* value = "") {
        return QCommandLineOption(QLatin1String(name), QLatin1String(description),
                                  QLatin1String(value));
    };
    // The options are matched to the members by position and all have one type, so a changed order
    // would still compile but tie a member to the wrong option.
    ExportOptions o{
        option("export",
               "Write FILE's rows, as the window would show them, to <out>\n"
               "(\"-\": the standard output) and exit, without a window.",
               "out"),
        option("format",
               "With --export: csv (the default), tsv, type (the type's own\n"
               "delimiter and quoting) or original (each record's bytes\n"
               "as they are in FILE).",
               "format"),
        option("filter",
               "With --export: only the rows with a cell holding <text>;\n"
               "COLUMN= (a caption or a number) looks in that column only.",
               "[COLUMN=]text"),
        option("regex", "With --filter: the text is a regular expression."),
        option("match-case", "With --filter: letter case must match."),
        option("sort",
               "With --export: the rows sorted by COLUMN (a caption or a\n"
               "number), :desc for highest first; given again, each next\n"
               "one orders the rows the ones before leave equal.",
               "COLUMN[:desc]"),
        option("no-captions", "With --export: no first row of captions."),
    };
    // An option added to the struct must be listed here as well, or the parser rejects it as
    // unknown.
    for (const QCommandLineOption* each :
         {&o.to, &o.format, &o.filter, &o.regex, &o.matchCase, &o.sort, &o.noCaptions})
        parser.addOption(*each);
    return o;
}

// Takes the export options into result; what is wrong with them, or nothing.
QString takeExport(const QCommandLineParser& parser, const ExportOptions& o, CommandLine& result) {
    const bool exporting = parser.isSet(o.to);
    // "--export" itself is left out, as it is what the others depend on. "--sort name FILE" alone
    // gives "--sort goes with --export."
    for (const QCommandLineOption* each :
         {&o.format, &o.filter, &o.regex, &o.matchCase, &o.sort, &o.noCaptions}) {
        if (!exporting && parser.isSet(*each))
            return QStringLiteral("--%1 goes with --export.").arg(each->names().constFirst());
    }
    if (!exporting)
        return {};
    CommandLine::Export& e = result.exporting;
    e.to = parser.value(o.to);
    // Presence is tested, not the value, so an empty "--format=" goes on to the format check and
    // does not turn into csv.
    e.format = parser.isSet(o.format) ? parser.value(o.format) : QStringLiteral("csv");
    e.filter = parser.value(o.filter);
    e.regularExpression = parser.isSet(o.regex);
    e.matchCase = parser.isSet(o.matchCase);
    // values() keeps each "--sort" in the order given, which sets their rank; value(), used for
    // the filter, gives the last one only.
    e.sort = parser.values(o.sort);
    e.captions = !parser.isSet(o.noCaptions);
    if (e.to.isEmpty())
        return QStringLiteral("--export needs a file to write, or \"-\".");
    // Relies on the caller having stored the file in result before this call.
    if (result.file.isEmpty())
        return QStringLiteral("--export needs the FILE to read.");
    if (!exportFormatNamed(e.format))
        return QStringLiteral("--format is csv, tsv, type or original, not \"%1\".").arg(e.format);
    if ((e.regularExpression || e.matchCase) && e.filter.isEmpty())
        return QStringLiteral("--regex and --match-case go with --filter.");
    // Set only once every check has passed.
    result.outcome = CommandLine::Outcome::Export;
    return {};
}

// A "file://" address (what a file manager or a desktop entry hands over) as
// the local path it names, nothing for one of another computer; any other
// argument as it is.
std::optional<QString> localPath(const QString& argument) {
    if (!argument.startsWith(QStringLiteral("file://"), Qt::CaseInsensitive))
        return argument;
    QUrl url(argument);
    if (url.host().compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        url.setHost(QString());
    if (!url.isValid() || !url.host().isEmpty())
        return std::nullopt;
    return url.toLocalFile();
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
    const ExportOptions exporting = addExportOptions(parser);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The file to show."),
                                 QStringLiteral("[FILE]"));

    // parse() reports failure to this code, where process() would print a message and end the
    // program itself.
    if (!parser.parse(arguments))
        return usageError(parser.errorText(), parser);
    CommandLine result;
    // Help comes before the checks on FILE and the types, so "--help a b" shows the help; an
    // unknown option has already failed above.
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
    // Trimming serves this test only: a name of blanks is refused, but any other name is kept with
    // its blanks.
    if (parser.isSet(type) && result.typeName.trimmed().isEmpty())
        return usageError(QStringLiteral("--type needs the name of a type."), parser);
    // Without a FILE, value(0) is an empty string and passes through unchanged. That is no error
    // here; only an export insists on a file.
    const std::optional<QString> file = localPath(files.value(0));
    if (!file)
        return usageError(QStringLiteral("FILE is on another computer: %1").arg(files.value(0)),
                          parser);
    result.file = *file;
    if (const QString problem = takeExport(parser, exporting, result); !problem.isEmpty())
        return usageError(problem, parser);
    return result;
}

// Looks for a single dash followed by at least two characters, such as "-style"; "-h", "-" and
// "--type" do not count. Values are not told from options, so "--filter -abc" also gives true.
bool mayHoldApplicationOptions(const QStringList& arguments) {
    // Skips the program name; the min keeps sliced() within range when the list is empty.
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
    // Usage errors go to stderr, so redirected standard output receives only text that was asked
    // for.
    std::FILE* stream = commandLine.outcome == CommandLine::Outcome::UsageError ? stderr : stdout;
    std::fputs(commandLine.text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
    return commandLine.exitStatus();
}
