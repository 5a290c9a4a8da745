/*
 * Sets up input for the fuzz targets and compares one way of loading a file with another, ending
 * the process at the first difference. The two check functions take a DataFile already loaded in
 * one go and hold a partial or grown load of the same text against it, each on its own copy of the
 * request. Files they write go into one directory shared by the whole process, so a fixed name is
 * overwritten by the next input. The text helpers make messages readable and give the value
 * expected back from a profile.
 */
#include "FuzzSupport.h"

#include "core/file/DataFile.h"
#include "core/load/DataFileLoader.h"
#include "core/load/FirstPiece.h"
#include "platform/ProfileFile.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <QFile>
#include <QTemporaryDir>

void fuzzFailure(const char* condition, const QString& detail, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n%s\n", file, line, condition,
                 qPrintable(detail));
    // abort runs no static destructors, so the scratch directory and the input's files stay on
    // disk after a failure.
    std::abort();
}

int widthOfCutCharacter(QByteArrayView text) {
    const auto size = std::size_t(text.size());
    const std::size_t cut = cutUtf8Tail(text.data(), size);
    // The test of cut comes first because with 0 the index would be one past the end. Only a lead
    // byte from 0xF0 up starts a character of two UTF-16 units: for 61 F0 9F 98 with a cut of 3,
    // text[1] is F0 and the result is 1, while a cut E2 82 gives 0.
    return cut > 0 && detectEncoding(text) == TextEncoding::Utf8 &&
                   static_cast<unsigned char>(text[qsizetype(size - cut)]) >= 0xF0
               ? 1
               : 0;
}

void checkFirstPiece(const LoadRequest& request, std::size_t piece, const DataFile& whole,
                     int columns) {
    LoadRequest first = request;
    first.firstPiece = piece;
    const auto loaded = loadFirstPiece(first);
    // Having no first piece is an accepted outcome, not a failure.
    if (!loaded)
        return;
    const QString at = QStringLiteral("first piece of %1 bytes: ").arg(piece);
    // Must hold before the loop below, which uses the piece's record numbers to index whole.
    FUZZ_CHECK(
        loaded->lineCount() <= whole.lineCount(),
        at + QStringLiteral("%1 records of %2").arg(loaded->lineCount()).arg(whole.lineCount()));
    FUZZ_CHECK(loaded->hasHeader() == whole.hasHeader() &&
                   loaded->headerCells(columns) == whole.headerCells(columns),
               at + shown(loaded->headerCells(columns)) + " / " +
                   shown(whole.headerCells(columns)));
    for (std::size_t i = 0; i < loaded->lineCount(); ++i)
        FUZZ_CHECK(loaded->cells(i, columns) == whole.cells(i, columns),
                   at + QStringLiteral("record %1: ").arg(i) + shown(loaded->cells(i, columns)) +
                       " / " + shown(whole.cells(i, columns)));
}

void checkGrowth(const LoadRequest& request, const QByteArray& text, qsizetype prefix,
                 const DataFile& whole, int columns) {
    LoadRequest first = request;
    // A separate name keeps the file at request.path, which the caller loaded, from being
    // overwritten.
    first.path = scratchDirectory() + QStringLiteral("/grown.txt");
    // prefix must lie between 0 and text.size(). Both ends are valid: 0 starts from an empty file,
    // and the full size appends nothing.
    writeScratchFile(first.path, text.first(prefix));
    const auto old = loadDataFile(first);
    FUZZ_CHECK(old, QStringLiteral("no file of the first %1 bytes").arg(prefix));
    QFile file(first.path);
    const QByteArray rest = text.sliced(prefix);
    if (!file.open(QIODevice::Append) || file.write(rest) != rest.size())
        fuzzFailure("appended", file.errorString(), __FILE__, __LINE__);
    // Closing flushes what QFile still buffers, so that loadGrowth finds all the appended bytes.
    file.close();
    const auto grown = loadGrowth(*old);
    if (!grown)
        return;
    const QString at = QStringLiteral("grown from %1 bytes: ").arg(prefix);
    FUZZ_CHECK(grown->encoding() == whole.encoding(), at + shown(decodeText(text)));
    // Compared before the cells, since the loop indexes both files by whole's count.
    FUZZ_CHECK(grown->lineCount() == whole.lineCount(),
               at + QStringLiteral("%1 lines, %2 read at once")
                        .arg(grown->lineCount())
                        .arg(whole.lineCount()));
    for (std::size_t i = 0; i < whole.lineCount(); ++i)
        FUZZ_CHECK(grown->cells(i, columns) == whole.cells(i, columns),
                   at + shown(grown->cells(i, columns)) + " / " + shown(whole.cells(i, columns)));
    FUZZ_CHECK(grown->widestFields() == whole.widestFields(), at + shown(decodeText(text)));
    FUZZ_CHECK(grown->notes().delimitedRecords == whole.notes().delimitedRecords &&
                   grown->notes().widerRecords == whole.notes().widerRecords &&
                   grown->notes().ordinaryQuotes == whole.notes().ordinaryQuotes,
               at + shown(decodeText(text)));
}

QString shown(QStringView text) {
    QString out;
    for (const QChar c : text) {
        if (c.unicode() >= 32 && c.unicode() < 127 && c != u'\\')
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return out;
}

QString shown(const QStringList& list) {
    QStringList parts;
    for (const QString& item : list)
        parts << u'"' + shown(item) + u'"';
    // The quotes tell an empty list, [], from a list of one empty string, [""].
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}

QString scratchDirectory() {
    // Static, so the directory is made on the first call, reused by later ones and removed at
    // normal exit.
    static QTemporaryDir directory;
    if (!directory.isValid())
        fuzzFailure("scratch directory", directory.errorString(), __FILE__, __LINE__);
    return directory.path();
}

void writeScratchFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fuzzFailure("scratch file", file.errorString(), __FILE__, __LINE__);
}

QString fuzzedText(FuzzedDataProvider& input, int mostPieces) {
    static const char16_t* const kPieces[] = {
        u"a",      u"B",      u"0",      u"7",      u" ",          u"\t",     u"\"",    u"=",
        u"[",      u"]",      u";",      u",",      u":",          u"\r",     u"\n",    u"\r\n",
        u"\u00A7", u"\u00FC", u"\u20AC", u"\uFEFF", u"\U0001F600", u"\u0081", u"$",     u"0x",
        u"-",      u"+",      u".",      u"/",      u"\\",         u"..",     u"\u0000"};
    constexpr int kCount = int(sizeof kPieces / sizeof kPieces[0]);
    QString text;
    const int pieces = input.ConsumeIntegralInRange(0, mostPieces);
    // Stops once the input is used up: from then on every pick would be 0 and only add more "a".
    for (int i = 0; i < pieces && input.remaining_bytes() > 0; ++i) {
        // The range runs two past the table's last index: kCount picks raw UTF-8 and kCount + 1 a
        // run of "w". The NUL piece must stay last in the table, as it is recognised by its index.
        const int pick = input.ConsumeIntegralInRange(0, kCount + 1);
        if (pick < kCount) {
            // The NUL piece is one character: a char16_t literal ends there.
            text += pick == kCount - 1 ? QString(QChar(0)) : QString::fromUtf16(kPieces[pick]);
        } else if (pick == kCount) {
            text += QString::fromUtf8(input.ConsumeRandomLengthString(8));
        } else {
            text += QString(input.ConsumeIntegralInRange(1, 3000), QLatin1Char('w'));
        }
    }
    return text;
}

QString profileValueBack(const QString& written) {
    QString line = written;
    // Breaks become blanks before the trimming, so those at either end are dropped as well; "\r\n"
    // inside the text leaves two blanks.
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    QStringView v = line;
    while (!v.isEmpty() && (v.front() == u' ' || v.front() == u'\t'))
        v = v.sliced(1);
    while (!v.isEmpty() && (v.back() == u' ' || v.back() == u'\t'))
        v.chop(1);
    // Taken off after the trimming, so blanks inside the quotes survive: a value of blank, quote,
    // blank, a, quote gives blank, a. The size test keeps a lone quote from counting as both ends.
    if (v.size() >= 2 && v.front() == u'"' && v.back() == u'"')
        v = v.sliced(1, v.size() - 2);
    // Cut last, so enclosing quotes don't count towards the limit. toString copies the text out,
    // as v only views the local line.
    return v.first(std::min<qsizetype>(v.size(), ProfileFile::kMaxValueLength)).toString();
}
