#include "platform/Settings.h"

#include "platform/ConfigFolder.h"

#include <algorithm>
#include <memory>
#include <QDir>
#include <QMutex>
#include <QSettings>
#include <QUrl>

namespace Settings {

namespace {

const QString kLastType = QStringLiteral("Open/LastType");
const QString kLastFolder = QStringLiteral("Open/LastFolder");
const QString kRecentFiles = QStringLiteral("RecentFiles");
const QString kPath = QStringLiteral("Path");
const QString kType = QStringLiteral("Type");
const QString kExportFormat = QStringLiteral("Export/Format");
const QString kExportCrlf = QStringLiteral("Export/CrLf");
const QString kGeometry = QStringLiteral("MainWindow/Geometry");
const QString kColumns = QStringLiteral("Columns/");

// The file is read once, when first asked for, and kept: a large file is not
// read again on every access. A change is written at once; QSettings reads the
// file again first when another Quorvel changed it meanwhile, keeping both's
// changes. A change that cannot be written is forgotten with the kept copy.
class KeptSettings {
public:
    QSettings& forPath(const QString& path) {
        if (!m_settings || m_path != path) {
            m_path = path;
            m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
        }
        return *m_settings;
    }
    void written() {
        m_settings->sync();
        if (m_settings->status() != QSettings::NoError)
            m_settings.reset();
    }
    QMutex mutex;

private:
    QString m_path;
    std::unique_ptr<QSettings> m_settings;
};

// Never destroyed: at exit Qt's own statics, which a QSettings uses, may be gone.
KeptSettings& kept() {
    static KeptSettings* const settings = new KeptSettings;
    return *settings;
}

template <typename Access> auto withSettings(Access access) {
    const QMutexLocker locker(&kept().mutex);
    return access(kept().forPath(filePath()));
}

template <typename Change> void changeSettings(Change change) {
    const QMutexLocker locker(&kept().mutex);
    change(kept().forPath(filePath()));
    kept().written();
}

void writeRecentFiles(QSettings& settings, const QList<RecentFile>& files) {
    settings.remove(kRecentFiles);
    settings.beginWriteArray(kRecentFiles, int(files.size()));
    for (int i = 0; i < files.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(kPath, files[i].path);
        settings.setValue(kType, files[i].typeName);
    }
    settings.endArray();
}

} // namespace

QString filePath() {
    return QDir(configFolder()).filePath(QStringLiteral("quorvel.conf"));
}

QString lastType() {
    return withSettings([](QSettings& s) { return s.value(kLastType).toString(); });
}

void setLastType(const QString& typeName) {
    changeSettings([&typeName](QSettings& s) { s.setValue(kLastType, typeName); });
}

QByteArray windowGeometry() {
    return withSettings([](QSettings& s) { return s.value(kGeometry).toByteArray(); });
}

void setWindowGeometry(const QByteArray& geometry) {
    changeSettings([&geometry](QSettings& s) { s.setValue(kGeometry, geometry); });
}

QString exportFormat() {
    return withSettings([](QSettings& s) { return s.value(kExportFormat).toString(); });
}

void setExportFormat(const QString& name) {
    changeSettings([&name](QSettings& s) { s.setValue(kExportFormat, name); });
}

bool exportCrlf() {
    return withSettings([](QSettings& s) { return s.value(kExportCrlf, false).toBool(); });
}

void setExportCrlf(bool crlf) {
    changeSettings([crlf](QSettings& s) { s.setValue(kExportCrlf, crlf); });
}

QString lastFolder() {
    return withSettings([](QSettings& s) { return s.value(kLastFolder).toString(); });
}

void setLastFolder(const QString& folder) {
    changeSettings([&folder](QSettings& s) { s.setValue(kLastFolder, folder); });
}

namespace {

// A type's key: its name in one case, and nothing in it that QSettings reads as
// a group.
QString columnsKey(const QString& typeName) {
    return kColumns + QString::fromLatin1(QUrl::toPercentEncoding(typeName.toCaseFolded()));
}

QString numbersText(const std::vector<int>& numbers) {
    QStringList texts;
    for (const int n : numbers)
        texts << QString::number(n);
    return texts.join(u' ');
}

// Numbers from 0 to most; what is not such a number is left out.
std::vector<int> numbersIn(const QString& text, int most) {
    std::vector<int> numbers;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = word.toInt(&ok);
        if (ok && n >= 0 && n <= most)
            numbers.push_back(n);
    }
    return numbers;
}

} // namespace

ColumnArrangement columnArrangement(const QString& typeName) {
    // No type has more columns than this; a hand-edited file may say anything.
    constexpr int kMostColumn = 1 << 16;
    return withSettings([&typeName](QSettings& s) {
        const QStringList parts = s.value(columnsKey(typeName)).toString().split(u';');
        ColumnArrangement arrangement;
        if (parts.size() != 3)
            return arrangement;
        arrangement.order = numbersIn(parts[0], kMostColumn);
        arrangement.hidden = numbersIn(parts[1], kMostColumn);
        const std::vector<int> frozen = numbersIn(parts[2], kMostColumn);
        arrangement.frozen = frozen.empty() ? 0 : frozen.front();
        return arrangement;
    });
}

void setColumnArrangement(const QString& typeName, const ColumnArrangement& arrangement) {
    const QString text = numbersText(arrangement.order) + u';' + numbersText(arrangement.hidden) +
                         u';' + QString::number(arrangement.frozen);
    changeSettings([&typeName, &text](QSettings& s) { s.setValue(columnsKey(typeName), text); });
}

namespace {
QList<RecentFile> readRecentFiles(QSettings& settings) {
    QList<RecentFile> files;
    // The count is the file's word: no more entries are read than are kept.
    const int count = std::min(settings.beginReadArray(kRecentFiles), kMostRecentFiles);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        const QString path = settings.value(kPath).toString();
        if (!path.isEmpty())
            files.append({path, settings.value(kType).toString()});
    }
    settings.endArray();
    return files;
}

// Rewrites the list without path, with first at its head when given.
void replaceRecentFile(const QString& path, const RecentFile* first) {
    changeSettings([&path, first](QSettings& settings) {
        QList<RecentFile> files = readRecentFiles(settings);
        files.removeIf([&path](const RecentFile& f) { return f.path == path; });
        if (first)
            files.prepend(*first);
        writeRecentFiles(settings, files.mid(0, kMostRecentFiles));
    });
}
} // namespace

QList<RecentFile> recentFiles() {
    return withSettings(readRecentFiles);
}

void addRecentFile(const RecentFile& file) {
    replaceRecentFile(file.path, &file);
}

void removeRecentFile(const QString& path) {
    replaceRecentFile(path, nullptr);
}

} // namespace Settings
