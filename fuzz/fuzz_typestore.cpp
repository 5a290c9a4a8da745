// The type store with hostile names: a description path is always a file right
// inside the description directory (or none at all), nothing is ever written
// anywhere else, and a description that is written reads back.
#include "core/types/TypeStore.h"
#include "FuzzSupport.h"
#include "platform/PlatformError.h"
#include "platform/ProfileFile.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

namespace {

const char16_t* const kHostile[] = {u":",   u"..",     u".",  u"~",    u"/",     u"\\", u"../",
                                    u":/",  u" ",      u"*",  u"?",    u"$HOME", u"-",  u"\u2215",
                                    u"%2F", u"\uFF0F", u":x", u"qrc:", u"file:"};

struct Directories {
    QString work;
    QString config;
    QString descriptions; // absolute, as the store builds its paths
};

// The working directory and the configuration directory of this process, set up once.
const Directories& directories() {
    static const Directories dirs = [] {
        const QString root = scratchDirectory();
        Directories d{root + QStringLiteral("/work"), root + QStringLiteral("/config"),
                      root + QStringLiteral("/config/quorvel")};
        QDir().mkpath(d.work);
        QDir().mkpath(d.descriptions);
        qputenv("XDG_CONFIG_HOME", d.config.toLocal8Bit());
        QDir::setCurrent(d.work);
        return d;
    }();
    return dirs;
}

QString fuzzedName(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0:
        return fuzzedText(input, 4);
    case 1: {
        // Raw UTF-16, lone surrogates and NULs included.
        const std::string raw = input.ConsumeRandomLengthString(40);
        return QString(reinterpret_cast<const QChar*>(raw.data()), qsizetype(raw.size() / 2));
    }
    default:
        return QString::fromUtf16(input.PickValueInArray(kHostile)) + fuzzedText(input, 3);
    }
}

// A delimiter or comment prefix as the store gives it back: exactly, but on one
// line and at most 2047 characters long. (Captions are read like any profile
// value: see profileValueBack.)
QString exactBack(QString value) {
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    return value.first(std::min<qsizetype>(value.size(), ProfileFile::kMaxValueLength));
}

QStringList entriesOf(const QString& directory) {
    return QDir(directory).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

void removeDescriptions(const QString& directory) {
    for (const QString& entry : entriesOf(directory))
        QFile::remove(directory + u'/' + entry);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Directories& dirs = directories();
    FuzzedDataProvider input(data, size);
    const QString name = fuzzedName(input);
    TypeStore::TypeDescription description;
    description.numberOfColumns = input.ConsumeIntegral<int>();
    description.delimiter = fuzzedText(input, 4);
    description.quoted = input.ConsumeBool();
    description.headerLine = input.ConsumeBool();
    description.commentPrefix = fuzzedText(input, 3);
    description.blankLinesAreRecords = input.ConsumeBool();
    description.numbers = {DecimalSeparator(input.ConsumeIntegralInRange(0, 1)),
                           ThousandsSeparator(input.ConsumeIntegralInRange(0, 4))};
    std::array<QString, 27> captions;
    for (int i = input.ConsumeIntegralInRange(0, 4); i > 0; --i)
        captions[input.ConsumeIntegralInRange<std::size_t>(0, 26)] = fuzzedText(input, 5);

    const QString path = TypeStore::descriptionPath(name);
    const QString where = QStringLiteral("name \"%1\": path \"%2\"").arg(shown(name), shown(path));
    if (!path.isEmpty()) {
        const QString prefix = dirs.descriptions + u'/';
        FUZZ_CHECK(path.startsWith(prefix), where);
        const QString fileName = path.sliced(prefix.size());
        FUZZ_CHECK(!fileName.contains(u'/') && !fileName.contains(QChar(0)) && fileName != u"." &&
                       fileName != u"..",
                   where);
        FUZZ_CHECK(QFileInfo(path).absolutePath() == dirs.descriptions, where);
    }

    bool saved = false;
    try {
        TypeStore::writeTypeDescription(name, description, captions);
        saved = true;
    } catch (const PlatformError&) {
    }
    bool holdsNul =
        description.delimiter.contains(QChar(0)) || description.commentPrefix.contains(QChar(0));
    for (const QString& caption : captions)
        holdsNul = holdsNul || caption.contains(QChar(0));
    // Names the system cannot take (too long) are the one other reason to fail.
    const bool nameFits = QFile::encodeName(QFileInfo(path).fileName()).size() + 22 <= 255;
    FUZZ_CHECK(saved == (!path.isEmpty() && !holdsNul) || (!saved && !nameFits), where);

    if (saved) {
        TypeStore::TypeDescription expected = description;
        // A count beyond the most columns a type may have reads as that many.
        expected.numberOfColumns = std::min(description.numberOfColumns, TypeStore::kMostColumns);
        expected.delimiter = exactBack(description.delimiter);
        expected.commentPrefix = exactBack(description.commentPrefix);
        const TypeStore::TypeDescription back = TypeStore::readTypeDescription(name);
        FUZZ_CHECK(back == expected,
                   where + QStringLiteral(": delimiter \"%1\" / \"%2\", "
                                          "comment \"%3\" / \"%4\"")
                               .arg(shown(back.delimiter), shown(expected.delimiter),
                                    shown(back.commentPrefix), shown(expected.commentPrefix)));
        QStringList expectedCaptions;
        for (const QString& caption : captions)
            expectedCaptions << (caption.isEmpty() ? QStringLiteral("?")
                                                   : profileValueBack(caption));
        const QStringList captionsBack = TypeStore::readCaptions(name, 27);
        FUZZ_CHECK(captionsBack == expectedCaptions,
                   where + u' ' + shown(captionsBack) + " / " + shown(expectedCaptions));
    }
    // Nothing was written outside the description directory, and no temporary file is left.
    FUZZ_CHECK(entriesOf(dirs.work).isEmpty(), where + u' ' + shown(entriesOf(dirs.work)));
    FUZZ_CHECK(entriesOf(dirs.config) == QStringList{QStringLiteral("quorvel")},
               where + u' ' + shown(entriesOf(dirs.config)));
    FUZZ_CHECK(entriesOf(dirs.descriptions).size() == (saved ? 1 : 0),
               where + u' ' + shown(entriesOf(dirs.descriptions)));
    removeDescriptions(dirs.descriptions);
    return 0;
}
