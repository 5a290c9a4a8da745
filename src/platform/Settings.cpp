#include "platform/Settings.h"

#include "platform/ConfigFolder.h"

#include <QDir>
#include <QSettings>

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

// Each access reads the file afresh, so that two Quorvels running at once see
// each other's choices; QSettings writes it back atomically.
template <typename Access> auto withSettings(Access access) {
    QSettings settings(filePath(), QSettings::IniFormat);
    return access(settings);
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
    withSettings([&typeName](QSettings& s) { s.setValue(kLastType, typeName); });
}

QByteArray windowGeometry() {
    return withSettings([](QSettings& s) { return s.value(kGeometry).toByteArray(); });
}

void setWindowGeometry(const QByteArray& geometry) {
    withSettings([&geometry](QSettings& s) { s.setValue(kGeometry, geometry); });
}

QString exportFormat() {
    return withSettings([](QSettings& s) { return s.value(kExportFormat).toString(); });
}

void setExportFormat(const QString& name) {
    withSettings([&name](QSettings& s) { s.setValue(kExportFormat, name); });
}

bool exportCrlf() {
    return withSettings([](QSettings& s) { return s.value(kExportCrlf, false).toBool(); });
}

void setExportCrlf(bool crlf) {
    withSettings([crlf](QSettings& s) { s.setValue(kExportCrlf, crlf); });
}

QString lastFolder() {
    return withSettings([](QSettings& s) { return s.value(kLastFolder).toString(); });
}

void setLastFolder(const QString& folder) {
    withSettings([&folder](QSettings& s) { s.setValue(kLastFolder, folder); });
}

namespace {
QList<RecentFile> readRecentFiles(QSettings& settings) {
    QList<RecentFile> files;
    const int count = settings.beginReadArray(kRecentFiles);
    for (int i = 0; i < count && files.size() < kMostRecentFiles; ++i) {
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
    withSettings([&path, first](QSettings& settings) {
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
