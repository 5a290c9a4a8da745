#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

// The choices Quorvel remembers from one run to the next, kept in "quorvel.conf"
// (INI format) in the configuration folder. A value that cannot be read is
// taken as never set, and one that cannot be written is forgotten: remembering
// never stands in the user's way. The file is read once and kept; what another
// Quorvel changed meanwhile is read with the next change made here.
namespace Settings {

QString filePath();

// The type chosen last, as its name stands in the type list; empty when none.
QString lastType();
void setLastType(const QString& typeName);

// The folder the open dialog starts in; empty when none was used yet.
QString lastFolder();
void setLastFolder(const QString& folder);

// A file opened lately and the type it was opened under (empty: none).
struct RecentFile {
    QString path;
    QString typeName;
    bool operator==(const RecentFile&) const = default;
};
inline constexpr int kMostRecentFiles = 8;

// Newest first, at most kMostRecentFiles.
QList<RecentFile> recentFiles();
// Puts file first; an older entry of the same path and the oldest beyond
// kMostRecentFiles go.
void addRecentFile(const RecentFile& file);
void removeRecentFile(const QString& path);

// The format an export of the shown rows used last, by its command-line name
// ("csv", "tsv", "type", "original"); empty when none.
QString exportFormat();
void setExportFormat(const QString& name);
// Whether the last export ended its lines in CR LF.
bool exportCrlf();
void setExportCrlf(bool crlf);

// How a type's columns were laid out in the grid: every column in the order
// shown (hidden ones among them), the hidden ones, and how many of the first
// shown stay in place while the others scroll.
struct ColumnArrangement {
    std::vector<int> order;
    std::vector<int> hidden;
    int frozen = 0;
    bool operator==(const ColumnArrangement&) const = default;
};
// The arrangement kept for the type of that name (in any case); the plain one
// (file order, all shown, none frozen) when none is kept.
ColumnArrangement columnArrangement(const QString& typeName);
void setColumnArrangement(const QString& typeName, const ColumnArrangement& arrangement);

// The main window's size and position as Qt saves them; empty when none.
QByteArray windowGeometry();
void setWindowGeometry(const QByteArray& geometry);

} // namespace Settings
