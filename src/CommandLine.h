#pragma once

#include <QString>
#include <QStringList>

// What the command line asks of Quorvel: quorvel [options] [FILE].
struct CommandLine {
    enum class Outcome {
        Run,        // start the window, opening file when one is given
        Help,       // print the usage and exit
        Version,    // print the version and exit
        UsageError, // print what is wrong and exit with a failure status
        Export,     // write file's rows to exportTo without a window, then exit
    };
    Outcome outcome = Outcome::Run;
    QString typeName; // --type NAME; empty when not given
    QString file;     // FILE; empty when not given
    QString text;     // what Help, Version or UsageError prints

    // --export OUT and the options that go with it.
    struct Export {
        QString to;     // OUT; "-" for the standard output
        QString format; // "csv", "tsv", "type" or "original"
        QString filter; // [COLUMN=]TEXT; empty: no filter
        bool regularExpression = false;
        bool matchCase = false;
        // COLUMN[:desc] each, the first the most significant; none: file order.
        QStringList sort;
        bool captions = true;
    } exporting;

    // Whether the program only prints text and ends, without a window.
    bool endsAtOnce() const { return outcome != Outcome::Run && outcome != Outcome::Export; }
    // 0 for Help and Version, 2 for a usage error.
    int exitStatus() const { return outcome == Outcome::UsageError ? 2 : 0; }
};

// arguments[0] is the program as it was called.
CommandLine parseCommandLine(const QStringList& arguments);

// Whether arguments hold a word with a single dash, such as "-platform xcb", that
// the application takes as its own option before Quorvel reads the rest. Quorvel's
// own options are one letter after one dash or words after two.
bool mayHoldApplicationOptions(const QStringList& arguments);

// The arguments of main, decoded as the system's file names are.
QStringList argumentsOf(int argc, char* argv[]);

// Prints an ending outcome's text, usage errors on the standard error stream and
// the rest on the standard output; returns its exit status.
int printAndEnd(const CommandLine& commandLine);
