// Benchmark of opening data files through the main window. One file of about
// 660 lines: every subcommand below is a short function over the same window,
// timing and memory helpers, and run.sh drives them all through one program.
//
//   quorvel_bench generate <file> <lines> <fields> [quoted]
//       writes a file of CR LF lines of about 100 bytes, comma-separated numbers and
//       words; with quoted, the words are pairs in double quotes with a comma between
//   quorvel_bench names <file> <lines> [ascii]
//       writes a header and CR LF lines of four fields: a number, a name that no
//       other line holds (a word and digits, Éclair123646), about a fifth of them
//       accented or in Greek or Cyrillic letters, a town and an amount; with
//       ascii the same lines with those words in ASCII letters (Eclair123646)
//   quorvel_bench sort <columns> <file> <column>
//       loads the file and times sorting its rows by column (from 1) in the
//       desktop's language, with the memory the sort takes beyond what was
//       resident before and the peak of the process
//   quorvel_bench longline <file> <MiB>
//       writes one line of that many MiB without a break: a few short fields,
//       then one field that takes the rest (open it as any other file)
//   quorvel_bench open <columns>[q] <file> [<file> ...]
//       opens each file in turn through the main window under a type of that
//       many columns (q: whose fields may be quoted); prints the time of each open
//       to its first rows painted and to its final count (open_ms), and the peak
//       resident memory
//   quorvel_bench warm <MiB>
//       touches that much fresh huge-page memory and exits, so that the next
//       process finds memory the kernel has ready (see bench/README.md)
//   quorvel_bench naive <columns> <file>
//       times the per-field routines (one field cut from the start of its line,
//       one pass over the file per column) against the one-pass load
//   quorvel_bench find <columns> <file>
//       loads the file and times finding the first cell of its last line, which
//       no other line holds, from the first cell on, as F3 does; then "sk",
//       which is in no line, ignoring case
//   quorvel_bench order <file>
//       opens the file through the main window under a type of 7 columns and
//       times sorting by a numeric and by a text column, then filtering by a
//       word in one column, each with the extra memory it takes and the time
//       to paint the grid after it
//   quorvel_bench export <file> <out>
//       loads the file under 7 columns, keeps the rows with "echo" in field 2,
//       and times exporting them as CSV to out as Export Shown Rows does; then
//       the same for every row sorted by field 1 (numbers); each with the extra
//       memory it takes, all of it and the process's own (without the file's
//       pages mapped from the page cache)
//   quorvel_bench profile <file> <counts>
//       loads the file under 7 columns and times profiling column 2, then all
//       seven columns in one pass, each with the extra memory it takes; writes
//       column 2's value counts to counts as `sort | uniq -c` would
//   quorvel_bench copy <file>
//       opens the file through the main window under a type of 7 columns,
//       selects every cell and times Ctrl+C up to the text on the clipboard
#include "core/load/DataFileLoader.h"
#include "core/profile/ColumnProfile.h"
#include "core/rows/CellSearch.h"
#include "core/rows/MultiSort.h"
#include "core/rows/RowExport.h"
#include "core/rows/RowFilter.h"
#include "core/rows/RowSort.h"
#include "core/split/FieldParser.h"
#include "core/types/TypeStore.h"
#include "platform/AtomicFile.h"
#include "platform/FileBuffer.h"
#include "platform/TextLines.h"
#include "QuorvelMain.h"
#include "ui/Dialogs.h"
#include "ui/FilterBar.h"
#include "ui/GridModel.h"
#include "ui/GridOrder.h"
#include "ui/GridTools.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <numeric>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <random>
#include <string>
#include <sys/resource.h>
#include <thread>

namespace {

// The C library's heap in use, small and large blocks.
std::size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

long statusKiB(const std::string& wanted) {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == wanted) {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(1 << 12, '\n');
    }
    return -1;
}

long peakResidentKiB() {
    return statusKiB("VmHWM:");
}

// Starts the peak resident memory afresh from what is resident now.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Lines of about 100 bytes: numbers and words, each field of about the same length.
int generate(const char* path, long lines, int fields, bool quoted) {
    static const char* const words[] = {"alpha",   "bravo", "charlie", "delta", "echo",
                                        "foxtrot", "golf",  "hotel",   "india", "juliet"};
    const int valueLength = std::max(2, (100 - fields + fields - 1) / fields);
    std::mt19937 random(12345);
    std::FILE* out = std::fopen(path, "wb");
    if (!out)
        return 1;
    std::string line;
    for (long i = 0; i < lines; ++i) {
        line.clear();
        for (int f = 0; f < fields; ++f) {
            if (f)
                line += ',';
            std::string value;
            while (int(value.size()) < valueLength) {
                if (f % 2 == 0)
                    value += char('0' + random() % 10);
                else
                    value += words[random() % 10];
            }
            value.resize(std::size_t(valueLength - int(random() % 2)));
            if (quoted && f % 2 == 1 && value.size() > 2)
                value = '"' + value.substr(0, value.size() / 2) + ',' +
                        value.substr(value.size() / 2 + 1) + '"';
            line += value;
        }
        line += "\r\n";
        std::fwrite(line.data(), 1, line.size(), out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}

// Names for a file of names: most in ASCII letters, about a fifth not, each
// of those beside its ASCII twin.
int names(const char* path, long lines, bool ascii) {
    static const char* const plain[] = {
        "alpha",  "Bravo", "charlie", "Delta",  "echo",     "Foxtrot", "golf",   "Hotel",  "india",
        "Juliet", "kilo",  "Lima",    "mike",   "November", "oscar",   "Papa",   "quebec", "Romeo",
        "sierra", "Tango", "uniform", "Victor", "whiskey",  "Xray",    "yankee", "Zulu"};
    static const char* const accented[][2] = {
        {"Éclair", "Eclair"}, {"Ölfass", "Olfass"},  {"Señor", "Senor"}, {"Łódź", "Lodz"},
        {"Ærø", "Aero"},      {"Straße", "Strasse"}, {"Zoë", "Zoe"},     {"çà", "ca"},
        {"Ελένη", "Eleni"},   {"Жук", "Zhuk"},       {"Øre", "Ore"},     {"ñandú", "nandu"},
        {"Åsa", "Asa"},       {"Ünal", "Unal"},      {"Δέλτα", "Delta"}, {"москва", "moskva"}};
    static const char* const towns[] = {"Lyon", "Brno", "Malmo", "Porto", "Graz", "Turku"};
    std::mt19937 random(4242);
    std::FILE* out = std::fopen(path, "wb");
    if (!out)
        return 1;
    std::fputs("id,name,town,amount\r\n", out);
    // Each line's digits are its number scrambled, so that every name differs and
    // the names do not come in the file's order.
    const auto n = std::uint64_t(std::max(1L, lines));
    std::uint64_t step = 2654435761u % n;
    while (std::gcd(step, n) != 1)
        ++step;
    std::string line;
    for (long i = 0; i < lines; ++i) {
        const bool other = random() % 100 < 19;
        const unsigned pick = random();
        const char* word = other ? accented[pick % std::size(accented)][ascii ? 1 : 0]
                                 : plain[pick % std::size(plain)];
        line = std::to_string(i + 1) + ',' + word +
               std::to_string(100000 + std::uint64_t(i) * step % n) + ',' +
               towns[random() % std::size(towns)] + ',' + std::to_string(random() % 100000) + '.' +
               std::to_string(10 + random() % 90) + "\r\n";
        std::fwrite(line.data(), 1, line.size(), out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}

// One line of mebibytes MiB and no break: six short fields, then a long one.
int longLine(const char* path, long mebibytes) {
    std::FILE* out = std::fopen(path, "wb");
    if (!out)
        return 1;
    const std::string start = "1,alpha,22,bravo,333,charlie,";
    std::fwrite(start.data(), 1, start.size(), out);
    std::string piece(std::size_t(1) << 20, 'x');
    for (std::size_t i = 0; i < piece.size(); i += 64)
        piece[i] = char('a' + i / 64 % 26);
    auto left = (std::size_t(mebibytes) << 20) - start.size();
    for (; left > 0; left -= std::min(left, piece.size()))
        std::fwrite(piece.data(), 1, std::min(left, piece.size()), out);
    return std::fclose(out) == 0 ? 0 : 1;
}

// A working directory with a one-entry type list and a description of the given
// number of columns, in a configuration directory of its own.
struct BenchTypes {
    QTemporaryDir dir;
    BenchTypes(int columns, bool quoted) {
        qputenv("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
        QDir::setCurrent(dir.path());
        TypeStore::appendToTypeList(QStringLiteral("Bench"));
        std::array<QString, 27> captions;
        for (int c = 1; c <= std::min(columns, int(captions.size())); ++c)
            captions[std::size_t(c - 1)] = QStringLiteral("Field %1").arg(c);
        auto description = TypeStore::TypeDescription::of(columns, QStringLiteral(","));
        description.quoted = quoted;
        TypeStore::writeTypeDescription(QStringLiteral("Bench"), description, captions);
    }
};

// Shows the window with the bench type chosen. As for a user, the window is on
// screen before anything is opened; until then painting it draws nothing.
bool showWithType(TfQuorvel& window) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    window.cmbxFileType->setCurrentIndex(0);
    window.cmbxFileTypeCloseUp();
    return true;
}

struct PaintTimes {
    double firstMs, endMs, pageMs;
};

// Painting the grid's first screen, then its last one as Ctrl+End does, then a
// page up at a time.
PaintTimes paintTimes(TfQuorvel& window) {
    QElapsedTimer timer;
    timer.start();
    window.strgrd->viewport()->repaint();
    const double firstPaintMs = double(timer.nsecsElapsed()) / 1e6;
    window.strgrd->setFocus();
    timer.restart();
    QTest::keyClick(window.strgrd, Qt::Key_End, Qt::ControlModifier);
    window.strgrd->viewport()->repaint();
    const double endPaintMs = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    for (int page = 0; page < 20; ++page) {
        QTest::keyClick(window.strgrd, Qt::Key_PageUp);
        window.strgrd->viewport()->repaint();
    }
    return {firstPaintMs, endPaintMs, double(timer.nsecsElapsed()) / 1e6 / 20};
}

// Shows the window with the bench type chosen and opens path through "Open a
// Specific File", the open dialog answered with it.
bool openThroughWindow(TfQuorvel& window, const QString& path) {
    if (!showWithType(window))
        return false;
    DialogSeams::setOpenFileHandler([path](const QString&) { return path; });
    window.btnOpenFile->click();
    return true;
}

// The longest of the window's repaints while it is resized step by step from its
// designed size to 1920 x 1080 and back, as dragging its corner does.
double resizeAndPaint(TfQuorvel& window) {
    const QSize from = window.size(), to(1920, 1080);
    double longest = 0;
    constexpr int kSteps = 20;
    for (int i = 0; i <= 2 * kSteps; ++i) {
        const int k = i <= kSteps ? i : 2 * kSteps - i;
        window.resize(from + (to - from) * k / kSteps);
        QElapsedTimer timer;
        timer.start();
        window.repaint();
        longest = std::max(longest, double(timer.nsecsElapsed()) / 1e6);
    }
    return longest;
}

int open(int argc, char** argv) {
    QApplication app(argc, argv);
    const int columns = std::atoi(argv[2]);
    QStringList paths;
    for (int i = 3; i < argc; ++i)
        paths << QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath();
    BenchTypes types(columns, std::string(argv[2]).back() == 'q');
    DialogSeams::setMessageHandler([](const ShownMessage& m) {
        std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
        return MessageAnswer::Ok;
    });
    TfQuorvel window;
    if (!showWithType(window))
        return 1;
    for (const QString& path : paths) {
        DialogSeams::setOpenFileHandler([path](const QString&) { return path; });
        QElapsedTimer timer;
        // The load ends where the grid's reset to the new file begins; the heap the
        // grid takes for the file is counted from there to the first screen.
        qint64 loadNs = 0;
        std::size_t heapBefore = 0;
        const QMetaObject::Connection resetStart =
            QObject::connect(window.gridModel(), &QAbstractItemModel::modelAboutToBeReset, [&] {
                loadNs = timer.nsecsElapsed();
                heapBefore = heapInUse();
            });
        timer.start();
        window.btnOpenFile->click();
        // A large file's first rows are shown before it is all counted: painted
        // at once, then the count waited for.
        window.strgrd->viewport()->repaint();
        const double firstRowsMs = double(timer.nsecsElapsed()) / 1e6;
        while (window.btnStopCounting->isVisible())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        window.lblRecCount->repaint();
        const double openMs = double(timer.nsecsElapsed()) / 1e6;
        QObject::disconnect(resetStart);
        const double gridHeapKiB = (double(heapInUse()) - double(heapBefore)) / 1024;
        const auto [firstPaintMs, endPaintMs, pageMs] = paintTimes(window);
        const double resizeMs = resizeAndPaint(window);
        // Ctrl+plus: a new font and row height for every row.
        timer.restart();
        window.gridTools()->zoomBy(1);
        window.repaint();
        const double zoomMs = double(timer.nsecsElapsed()) / 1e6;
        window.gridTools()->resetZoom();
        std::printf("open %s rows=%d first_rows_ms=%.1f final_ms=%.1f open_ms=%.1f (load %.1f, "
                    "grid %.1f) first_paint_ms=%.1f "
                    "ctrl_end_ms=%.1f page_ms=%.2f resize_paint_ms=%.1f zoom_ms=%.1f "
                    "grid_heap_kib=%.0f peak_rss_kib=%ld\n",
                    qPrintable(QFileInfo(path).fileName()),
                    int(window.gridModel()->shownRowCount()), firstRowsMs, openMs, openMs,
                    double(loadNs) / 1e6,
                    openMs - double(loadNs) / 1e6, firstPaintMs, endPaintMs, pageMs, resizeMs,
                    zoomMs, gridHeapKiB, peakResidentKiB());
        std::fflush(stdout);
    }
    return 0;
}

int naive(int argc, char** argv) {
    const int columns = std::atoi(argv[2]);
    const QString path = QString::fromLocal8Bit(argv[3]);
    (void)argc;
    QElapsedTimer timer;
    timer.start();
    // The grid load: every line split into its slots, one field at a time.
    QStringList lines = loadTextLines(path);
    RecordSlots record;
    qsizetype cells = 0;
    for (const QString& line : lines) {
        splitRecordInto(line, columns, u",", record);
        cells += record[0].size();
    }
    // The sizing: the file read again for every column.
    int widest = 0;
    for (int n = 1; n <= columns; ++n)
        widest = std::max(widest, widestFieldLengthOf(loadTextLines(path), n, u",", 1));
    const double naiveMs = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    const auto file = loadDataFile({path, QStringLiteral(","), columns});
    const double fastMs = double(timer.nsecsElapsed()) / 1e6;
    std::printf(
        "naive %s lines=%lld per_field_ms=%.1f one_pass_ms=%.1f speedup=%.0fx (%lld %d %d)\n",
        argv[3], qlonglong(lines.size()), naiveMs, fastMs, naiveMs / fastMs, qlonglong(cells),
        widest, file->widestFields().front());
    return 0;
}

int find(char** argv) {
    const int columns = std::atoi(argv[2]);
    const QString path = QString::fromLocal8Bit(argv[3]);
    QElapsedTimer timer;
    timer.start();
    const auto file = loadDataFile({path, QStringLiteral(","), columns});
    const double loadMs = double(timer.nsecsElapsed()) / 1e6;
    const std::size_t last = file->lineCount() - 1;
    CellQuery query;
    query.text = file->cells(last, columns).front();
    for (const bool matchCase : {false, true}) {
        query.matchCase = matchCase;
        LoadProgress progress;
        timer.restart();
        const SearchOutcome outcome = findCell(*file, columns, query, CellPosition{0, 0},
                                               SearchDirection::Forward, &progress);
        const double findMs = double(timer.nsecsElapsed()) / 1e6;
        std::printf("find \"%s\" match_case=%d load_ms=%.1f find_ms=%.1f found_row=%lld of %zu\n",
                    qPrintable(query.text), int(matchCase), loadMs, findMs,
                    outcome.found ? qlonglong(outcome.found->row) : -1LL, file->lineCount());
    }
    // Ignoring case, s and k may stand for the long s and the Kelvin sign: the
    // text is first looked through for those, then for "sk", which no line of a
    // generated file holds.
    query.text = QStringLiteral("sk");
    query.matchCase = false;
    timer.restart();
    const SearchOutcome outcome =
        findCell(*file, columns, query, CellPosition{0, 0}, SearchDirection::Forward);
    std::printf("find \"sk\" (after looking for the signs) find_ms=%.1f found=%d\n",
                double(timer.nsecsElapsed()) / 1e6, int(outcome.found.has_value()));
    return 0;
}

int copy(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    BenchTypes types(7, false);
    TfQuorvel window;
    if (!openThroughWindow(window, path))
        return 1;
    window.strgrd->selectAll();
    QElapsedTimer timer;
    timer.start();
    window.gridTools()->copyAction()->trigger();
    const double copyMs = double(timer.nsecsElapsed()) / 1e6;
    const QString text = QApplication::clipboard()->text();
    std::printf("copy %s rows=%d columns=%d copy_ms=%.1f characters=%lld\n",
                qPrintable(QFileInfo(path).fileName()), window.gridModel()->rowCount(),
                window.gridModel()->columnCount(), copyMs, qlonglong(text.size()));
    return 0;
}

// The load alone, without a window: how long it takes, read in chunks of the
// given size, and the peak memory of the process.
int load(char** argv) {
    const QString path = QString::fromLocal8Bit(argv[3]);
    LoadRequest request{path, QStringLiteral(","), std::atoi(argv[2])};
    // q: fields may be quoted; e: quoted, a quote inside escaped with a backslash.
    const char kind = std::string(argv[2]).back();
    request.quoted = kind == 'q' || kind == 'e';
    request.quoting.escape = kind == 'e' ? '\\' : '\0';
    if (const char* chunk = std::getenv("QUORVEL_READ_CHUNK"))
        request.readChunk = std::size_t(std::atol(chunk));
    QElapsedTimer timer;
    timer.start();
    const auto file = loadDataFile(request);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    std::printf("load %s rows=%zu load_ms=%.1f peak_rss_kib=%ld\n",
                qPrintable(QFileInfo(path).fileName()), file ? file->lineCount() : 0, ms,
                usage.ru_maxrss);
    return 0;
}

// A log written on at ten thousand lines a second while the window shows its
// end: how far behind the last row on screen is, every 100 ms for ten seconds,
// and how the memory grows. Each line starts with the time it was written.
int follow(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.csv"));
    const auto nowMs = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    std::FILE* log = std::fopen(QFile::encodeName(path).constData(), "ab");
    if (!log)
        return 1;
    for (int i = 0; i < 100'000; ++i)
        std::fprintf(log, "%lld,start,%d\n", static_cast<long long>(nowMs()), i);
    std::fflush(log);
    BenchTypes types(3, false);
    TfQuorvel window;
    if (!openThroughWindow(window, path))
        return 1;
    QTest::keyClick(window.strgrd, Qt::Key_End, Qt::ControlModifier);
    const long startKiB = peakResidentKiB();
    std::atomic<bool> writing{true};
    std::thread writer([&] {
        for (int tick = 0; writing; ++tick) {
            for (int i = 0; i < 1000; ++i)
                std::fprintf(log, "%lld,more,%d\n", static_cast<long long>(nowMs()), i);
            std::fflush(log);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    double worst = 0, total = 0;
    int samples = 0, shownAtEnd = 0;
    for (int sample = 0; sample < 100; ++sample) {
        QTest::qWait(100);
        const int last = window.gridModel()->rowCount() - 1;
        const double behind = double(nowMs() - window.gridModel()->cell(last, 0).toLongLong());
        worst = std::max(worst, behind);
        total += behind;
        ++samples;
        shownAtEnd += window.strgrd->rowAt(window.strgrd->viewport()->height() - 2) == last;
    }
    writing = false;
    writer.join();
    std::fclose(log);
    std::printf("follow rows=%d behind_ms_mean=%.0f behind_ms_worst=%.0f at_end=%d/%d "
                "rss_start_kib=%ld peak_rss_kib=%ld\n",
                window.gridModel()->rowCount(), total / samples, worst, shownAtEnd, samples,
                startKiB, peakResidentKiB());
    return 0;
}

// Times one sort or filter through the window: its time, the memory it took
// beyond what was resident before, and painting the grid's first and last
// screens after it.
void timeOrder(TfQuorvel& window, const char* what, const std::function<void()>& work) {
    window.strgrd->setCurrentIndex(window.gridModel()->index(0, 0));
    window.strgrd->scrollToTop();
    const long before = statusKiB("VmRSS:");
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    work();
    const double workMs = double(timer.nsecsElapsed()) / 1e6;
    const long extra = peakResidentKiB() - before;
    window.strgrd->scrollToTop();
    const auto [firstPaintMs, endPaintMs, pageMs] = paintTimes(window);
    std::printf("%s rows=%d ms=%.1f extra_kib=%ld first_paint_ms=%.1f ctrl_end_ms=%.1f "
                "page_ms=%.2f\n",
                what, window.gridModel()->rowCount(), workMs, extra, firstPaintMs, endPaintMs,
                pageMs);
    std::fflush(stdout);
}

int order(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    BenchTypes types(7, false);
    TfQuorvel window;
    if (!openThroughWindow(window, path))
        return 1;
    GridOrder* order = window.gridOrder();
    timeOrder(window, "unsorted", [] {});
    // Field 1 holds digits, field 2 words.
    timeOrder(window, "sort_numbers", [&] { order->sort(0, SortDirection::Ascending); });
    timeOrder(window, "sort_text", [&] { order->sort(1, SortDirection::Ascending); });
    order->sort(1, std::nullopt);
    window.filterBar()->setQuery(QStringLiteral("echo"), 1);
    timeOrder(window, "filter_word", [&] { order->applyFilter(); });
    order->clearFilter();
    window.filterBar()->setQuery(QStringLiteral("4242"), 2);
    timeOrder(window, "filter_digits", [&] { order->applyFilter(); });
    std::printf("peak_rss_kib=%ld\n", peakResidentKiB());
    return 0;
}

// The peak of the process's anonymous memory (without the file's pages mapped
// from the page cache) from now on, sampled every few milliseconds, and of all
// its memory, each beyond what was resident when it began.
class MemoryPeak {
public:
    MemoryPeak()
        : m_before(statusKiB("VmRSS:")), m_anonBefore(statusKiB("RssAnon:")),
          m_anonPeak(m_anonBefore) {
        resetPeak();
        m_sampler = std::thread([this] {
            while (!m_done) {
                m_anonPeak = std::max(m_anonPeak.load(), statusKiB("RssAnon:"));
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~MemoryPeak() { stop(); }
    void stop() {
        if (m_sampler.joinable()) {
            m_done = true;
            m_sampler.join();
        }
    }
    long extraKiB() const { return peakResidentKiB() - m_before; }
    long extraAnonKiB() const { return m_anonPeak - m_anonBefore; }

private:
    long m_before, m_anonBefore;
    std::atomic<long> m_anonPeak;
    std::atomic<bool> m_done{false};
    std::thread m_sampler;
};

// Times exporting rows of file (all of them without order) as CSV to out, with
// the peak memory beyond what was resident before.
void timeExport(const char* what, const DataFile& file, const RowOrder* order, const QString& out) {
    MemoryPeak memory;
    QElapsedTimer timer;
    timer.start();
    AtomicWriter writer(out);
    const bool written =
        writer.open() &&
        exportRows({file, order, 7, {}}, ExportSettings{},
                   [&](QByteArrayView piece) {
                       return writer.write(piece.data(), std::size_t(piece.size()));
                   }) &&
        writer.commit();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    memory.stop();
    std::printf("%s rows=%zu written=%d ms=%.1f extra_kib=%ld extra_anon_kib=%ld bytes=%lld\n",
                what, order ? order->size() : file.lineCount(), int(written), ms, memory.extraKiB(),
                memory.extraAnonKiB(), qlonglong(QFileInfo(out).size()));
    std::fflush(stdout);
}

int exportBench(char** argv) {
    const QString path = QString::fromLocal8Bit(argv[2]), out = QString::fromLocal8Bit(argv[3]);
    const auto file = loadDataFile({path, QStringLiteral(","), 7});
    const std::optional<RowOrder> filtered =
        filterRows(*file, 7, RowFilterQuery{QStringLiteral("echo"), false, false, 1});
    timeExport("export_filtered", *file, &*filtered, out);
    const std::optional<RowOrder> sorted = sortRows(*file, 7, 0, SortDirection::Ascending);
    timeExport("export_sorted", *file, &*sorted, out);
    QFile::remove(out);
    return 0;
}

// Sorting a loaded file's rows by one column, without a window: the time, the
// memory beyond what was resident before, and the peak of the process.
int sortBench(char** argv) {
    const int columns = std::atoi(argv[2]);
    const QString path = QString::fromLocal8Bit(argv[3]);
    const int column = std::atoi(argv[4]) - 1;
    QElapsedTimer timer;
    timer.start();
    const auto file = loadDataFile({path, QStringLiteral(","), columns});
    if (!file)
        return 1;
    const double loadMs = double(timer.nsecsElapsed()) / 1e6;
    const long before = statusKiB("VmRSS:");
    resetPeak();
    SortKind kind = SortKind::Numbers;
    timer.restart();
    const std::optional<RowOrder> order =
        sortRows(*file, columns, column, SortDirection::Ascending, {}, nullptr, &kind);
    const double sortMs = double(timer.nsecsElapsed()) / 1e6;
    const long extra = peakResidentKiB() - before;
    std::printf("sort %s column=%d rows=%zu text=%d load_ms=%.1f sort_ms=%.1f extra_kib=%ld "
                "bytes_a_row=%.1f first=%s\n",
                qPrintable(QFileInfo(path).fileName()), column + 1, order ? order->size() : 0,
                int(kind == SortKind::Text), loadMs, sortMs, extra,
                double(extra) * 1024 / double(std::max<std::size_t>(1, file->lineCount())),
                order && order->size() ? qPrintable(file->cells((*order)[0], columns).value(column))
                                       : "");
    std::printf("peak_rss_kib=%ld\n", peakResidentKiB());
    return 0;
}

// Times sorting the 7-column file's rows by two columns against sorting them by
// the first of the two alone, in the same run: words then numbers (the words
// have many ties), and numbers then words.
int multiSortBench(char** argv) {
    const auto file = loadDataFile({QString::fromLocal8Bit(argv[2]), QStringLiteral(","), 7});
    if (!file)
        return 1;
    const auto up = SortDirection::Ascending;
    for (const auto& [first, second] : {std::pair(1, 0), std::pair(0, 1)}) {
        QElapsedTimer timer;
        timer.start();
        const std::optional<RowOrder> one = sortRows(*file, 7, first, up);
        const double oneMs = double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        const std::optional<RowOrder> two = sortRowsBy(*file, 7, {{first, up}, {second, up}});
        const double twoMs = double(timer.nsecsElapsed()) / 1e6;
        std::printf("multisort columns=%d,%d rows=%zu one_ms=%.1f two_ms=%.1f ratio=%.2f\n",
                    first + 1, second + 1, two ? two->size() : 0, oneMs, twoMs,
                    twoMs / std::max(1.0, oneMs));
    }
    std::fflush(stdout);
    return 0;
}

// Times profiling column 2, then all seven columns in one pass, with the peak
// memory beyond the loaded file's; writes column 2's value counts to countsOut
// as `uniq -c` does, in the order of the values' bytes.
int profileBench(char** argv) {
    const QString path = QString::fromLocal8Bit(argv[2]);
    const auto file = loadDataFile({path, QStringLiteral(","), 7});
    for (const std::vector<int>& which :
         {std::vector<int>{1}, std::vector<int>{0, 1, 2, 3, 4, 5, 6}}) {
        std::optional<std::vector<ColumnProfile>> profiles;
        MemoryPeak memory;
        QElapsedTimer timer;
        timer.start();
        profiles = profileColumns(*file, 7, which, {nullptr, file->lineCount()});
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        memory.stop();
        std::uint64_t distinct = 0;
        for (const ColumnProfile& profile : *profiles)
            distinct += profile.distinct;
        std::printf("profile columns=%zu rows=%zu ms=%.1f extra_kib=%ld extra_anon_kib=%ld "
                    "distinct=%llu budget_kib=%llu\n",
                    which.size(), file->lineCount(), ms, memory.extraKiB(), memory.extraAnonKiB(),
                    static_cast<unsigned long long>(distinct),
                    static_cast<unsigned long long>((64ull << 10) + distinct * 16 / 1024));
        for (const ColumnProfile& profile : *profiles)
            std::printf("    column %d: %s, %llu empty, %llu misfits, %s%llu distinct, %s to %s\n",
                        profile.column + 1, qPrintable(kindName(profile.kind)),
                        static_cast<unsigned long long>(profile.empty),
                        static_cast<unsigned long long>(profile.misfits),
                        profile.distinctEstimated ? "about " : "",
                        static_cast<unsigned long long>(profile.distinct),
                        qPrintable(profile.minimum), qPrintable(profile.maximum));
        if (which.size() > 1)
            continue;
        std::vector<ValueCount> counts = profiles->front().all;
        std::sort(counts.begin(), counts.end(), [](const ValueCount& a, const ValueCount& b) {
            return a.value.toUtf8() < b.value.toUtf8();
        });
        std::FILE* out = std::fopen(argv[3], "wb");
        for (const ValueCount& count : counts)
            std::fprintf(out, "%7llu %s\n", static_cast<unsigned long long>(count.count),
                         qPrintable(count.value));
        std::fclose(out);
    }
    std::fflush(stdout);
    return 0;
}

// Memory a virtual machine has handed back to its host costs far more to touch
// than memory a process has just freed; this leaves the latter behind.
int warm(long mebibytes) {
    FileBuffer memory(std::size_t(mebibytes) << 20); // asks for huge pages, as a file's text does
    for (std::size_t at = 0; at < memory.capacity(); at += 4096)
        memory.data()[at] = 1;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "generate" && (argc == 5 || argc == 6))
        return generate(argv[2], std::atol(argv[3]), std::atoi(argv[4]), argc == 6);
    if (mode == "names" && (argc == 4 || argc == 5))
        return names(argv[2], std::atol(argv[3]), argc == 5);
    if (mode == "sort" && argc == 5)
        return sortBench(argv);
    if (mode == "multisort" && argc == 3)
        return multiSortBench(argv);
    if (mode == "longline" && argc == 4)
        return longLine(argv[2], std::atol(argv[3]));
    if (mode == "open" && argc >= 4)
        return open(argc, argv);
    if (mode == "follow" && argc == 2)
        return follow(argc, argv);
    if (mode == "load" && argc == 4)
        return load(argv);
    if (mode == "warm" && argc == 3)
        return warm(std::atol(argv[2]));
    if (mode == "naive" && argc == 4)
        return naive(argc, argv);
    if (mode == "find" && argc == 4)
        return find(argv);
    if (mode == "copy" && argc == 3)
        return copy(argc, argv);
    if (mode == "order" && argc == 3)
        return order(argc, argv);
    if (mode == "export" && argc == 4)
        return exportBench(argv);
    if (mode == "profile" && argc == 4)
        return profileBench(argv);
    std::fprintf(
        stderr,
        "usage: quorvel_bench generate <file> <lines> <fields> [quoted] | names <file> <lines> "
        "[ascii] | sort <columns> <file> <column> | longline <file> <MiB> "
        "| open <columns>[q] <file>... | load <columns>[q] <file> | follow | warm <MiB> | naive "
        "<columns> <file> | "
        "find <columns> <file> | copy <file> | order <file> | export <file> <out>\n");
    return 2;
}
