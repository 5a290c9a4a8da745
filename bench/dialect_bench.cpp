// How well messy files show, and how long a guess takes.
//
//   dialect_bench scores
//       writes each variant of the pollution generator (tests/pollution) and
//       loads it as the main window does, once with the type that describes
//       it and once with the guess from the file; prints record and cell
//       precision, recall and F1 for each kind of pollution, the mean of each
//       over the kinds and over all variants
//   dialect_bench guess <file> [<file> ...]
//       times guessing each file's type from its first 64 KiB (the median of
//       many guesses), and a 64 KiB table of the generator's records
//   dialect_bench write <dir>
//       writes each variant into dir (which must exist), named by its kind
//       and position, to look at or to try with other tools
//   dialect_bench show <file>
//       prints the guess for the file, then the records a grid shows of it
//       under that guess, each a JSON array of its cells

#include "core/types/TypeGuess.h"
#include "Pollution.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <string>
#include <vector>

namespace {

struct Means {
    int variants = 0;
    double values[6] = {};
    void add(const Pollution::Score& s) {
        const double v[6] = {s.recordPrecision(), s.recordRecall(), s.recordF1(),
                             s.cellPrecision(),   s.cellRecall(),   s.cellF1()};
        for (int i = 0; i < 6; ++i)
            values[i] += v[i];
        ++variants;
    }
    void addMean(const Means& m) {
        for (int i = 0; i < 6; ++i)
            values[i] += m.values[i] / m.variants;
        ++variants;
    }
    void print(const char* label, const QString& name) const {
        std::printf("  %-5s %-34s n=%-2d rec P/R/F1=%.3f/%.3f/%.3f cell P/R/F1=%.3f/%.3f/%.4f\n",
                    label, qPrintable(name), variants, values[0] / variants, values[1] / variants,
                    values[2] / variants, values[3] / variants, values[4] / variants,
                    values[5] / variants);
    }
};

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The scores of every variant, kind by kind in the generator's order.
struct Scores {
    std::vector<QString> kinds;
    std::map<QString, Means> right, guessed;
    Means allRight, allGuessed;

    void add(const Pollution::Variant& v, const Pollution::Score& r, const Pollution::Score& g) {
        if (right.find(v.kind) == right.end())
            kinds.push_back(v.kind);
        right[v.kind].add(r);
        guessed[v.kind].add(g);
        allRight.add(r);
        allGuessed.add(g);
    }
    void print() {
        Means kindsRight, kindsGuessed;
        for (const QString& kind : kinds) {
            right[kind].print("right", kind);
            guessed[kind].print("guess", kind);
            kindsRight.addMean(right[kind]);
            kindsGuessed.addMean(guessed[kind]);
        }
        kindsRight.print("right", QStringLiteral("mean over kinds"));
        kindsGuessed.print("guess", QStringLiteral("mean over kinds"));
        allRight.print("right", QStringLiteral("mean over variants"));
        allGuessed.print("guess", QStringLiteral("mean over variants"));
    }
};

int scores() {
    QTemporaryDir dir;
    Scores scores;
    int n = 0;
    for (const Pollution::Variant& v : Pollution::variants()) {
        const QString path = dir.filePath(QStringLiteral("v%1.csv").arg(n++));
        if (!writeFile(path, v.bytes))
            return 1;
        const TypeGuess::Guess guess = TypeGuess::guessFromFile(path);
        scores.add(v, Pollution::score(Pollution::shownRecords(path, v.type), v.expected),
                   Pollution::score(Pollution::shownRecords(path, guess.description), v.expected));
    }
    scores.print();
    return 0;
}

double guessMs(const QString& path) {
    std::vector<double> times;
    for (int i = 0; i < 41; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        const TypeGuess::Guess guess = TypeGuess::guessFromFile(path);
        const auto t1 = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::nth_element(times.begin(), times.begin() + 20, times.end());
    return times[20];
}

int guessTimes(int argc, char** argv) {
    QTemporaryDir dir;
    QByteArray table = Pollution::variants().front().bytes;
    const qsizetype header = table.indexOf('\n') + 1;
    const QByteArray records = table.mid(header);
    while (table.size() < TypeGuess::kSampleBytes + 4096)
        table += records;
    const QString generated = dir.filePath(QStringLiteral("orders.csv"));
    if (!writeFile(generated, table))
        return 1;
    std::vector<QString> paths{generated};
    for (int i = 2; i < argc; ++i)
        paths.push_back(QString::fromLocal8Bit(argv[i]));
    for (const QString& path : paths) {
        const TypeGuess::Guess g = TypeGuess::guessFromFile(path);
        std::printf(
            "  %-40s guess_ms=%.3f delimiter=%s columns=%d header=%d skip=%d\n",
            qPrintable(path == generated ? QStringLiteral("(generated orders, 64 KiB)") : path),
            guessMs(path),
            qPrintable(g.description.delimiter == u"\t" ? QStringLiteral("tab")
                                                        : g.description.delimiter),
            g.description.numberOfColumns, int(g.description.headerLine),
            g.description.linesBeforeRecords());
    }
    return 0;
}

int writeVariants(const QString& dir) {
    int n = 0;
    for (const Pollution::Variant& v : Pollution::variants()) {
        QString name =
            QStringLiteral("%1 %2 %3").arg(++n, 2, 10, QChar(u'0')).arg(v.kind, v.position);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        if (!writeFile(dir + u'/' + name + QStringLiteral(".csv"), v.bytes))
            return 1;
    }
    return 0;
}

int show(const QString& path) {
    const TypeStore::TypeDescription d = TypeGuess::guessFromFile(path).description;
    std::printf(
        "{\"delimiter\": %s, \"quoted\": %d, \"columns\": %d, \"header\": %d, "
        "\"headerLines\": %d, \"skip\": %d, \"blankRecords\": %d, \"comment\": %s}\n",
        QJsonDocument(QJsonArray{d.delimiter}).toJson(QJsonDocument::Compact).constData(),
        int(d.quoted), d.numberOfColumns, int(d.headerLine), d.headerLines, d.skipLines,
        int(d.blankLinesAreRecords),
        QJsonDocument(QJsonArray{d.commentPrefix}).toJson(QJsonDocument::Compact).constData());
    for (const QStringList& record : Pollution::shownRecords(path, d))
        std::printf("%s\n", QJsonDocument(QJsonArray::fromStringList(record))
                                .toJson(QJsonDocument::Compact)
                                .constData());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "scores" && argc == 2)
        return scores();
    if (mode == "write" && argc == 3)
        return writeVariants(QString::fromLocal8Bit(argv[2]));
    if (mode == "show" && argc == 3)
        return show(QString::fromLocal8Bit(argv[2]));
    if (mode == "guess")
        return guessTimes(argc, argv);
    std::fprintf(stderr,
                 "usage: dialect_bench scores | guess <file>... | write <dir> | show <file>\n");
    return 2;
}
