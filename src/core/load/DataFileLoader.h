#pragma once

#include "core/file/DataFile.h"
#include "core/split/Quoting.h"
#include "core/work/LoadProgress.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <QString>
#include <utility>

// What to load: the file, the delimiter that splits it, and how many columns to
// measure for their widest field.
struct LoadRequest {
    LoadRequest() = default;
    LoadRequest(QString path, QString delimiter, int measuredColumns)
        : path(std::move(path)), delimiter(std::move(delimiter)), measuredColumns(measuredColumns) {
    }

    QString path;
    QString delimiter;
    int measuredColumns = 1;
    // How records and fields are found besides the delimiter (see SplitRule).
    bool quoted = false;
    Quoting::Rule quoting; // the quote character and escape, with quoting
    QString commentPrefix;
    bool headerLine = false;
    // How many fields a record of the type has (0: not known); with quoting it
    // tells a stray quote from one that opens a field of several lines.
    int fields = 0;
    // Blank lines are records; when false they are passed over as comment lines are.
    bool blankLinesAreRecords = true;
    // Lines before the records (a title, a date) that are left out, and lines at
    // the end (footnotes, a total) that are left out; a line ends at CR, LF or
    // CR LF whatever the quotes. The header line, when there is one, is the first
    // line after those skipped.
    int skipLines = 0;
    int footerLines = 0;

    // How the work is cut up; tests make the pieces tiny to reach every seam.
    std::size_t readChunk = std::size_t(1) << 20;
    // The blocks rows are read in once loaded; tests make them tiny.
    std::size_t readBlock = std::size_t(64) << 10;
    // Below this size one thread does all the work: a second costs more than it saves.
    std::size_t parallelThreshold = std::size_t(1) << 20;
    // The first piece of a large file, whose records are shown while the rest is
    // scanned (loadFirstPiece); tests make it tiny.
    std::size_t firstPiece = std::size_t(1) << 20;
    // Nonzero: the file is read as though it ended after this many bytes.
    std::size_t textLimit = 0;
    // Called once the file's size has been taken, before it is read; tests change
    // the file there.
    std::function<void()> sizeTaken;
};

// The most records a grid can go through: its scroll bar over all rows moves a
// row a step, and a scroll bar's range is an int.
inline constexpr std::size_t kMaxLoadableLines = 2'147'483'647;

// Reads the file, indexes its lines and measures its columns, on both cores;
// the file is read a second time where its text is not all ASCII (to count
// characters of UTF-8) or where quotes upset what the first reading found (the
// text ends inside quotes, or the second half began inside them). Returns
// nothing when cancelled through progress. Throws PlatformError when the file
// cannot be read or does not fit in the memory available.
std::shared_ptr<const DataFile> loadDataFile(const LoadRequest& request,
                                             LoadProgress* progress = nullptr);

// The records of a file that has grown since it was loaded into file: those of
// file, its last one read again (it may have been written only in part), and the
// new ones after it. Nothing when the new text cannot be indexed on its own (text
// held in memory, a quote left open, lines passed over, text no longer UTF-8) or
// when cancelled: the file is then loaded afresh.
std::shared_ptr<const DataFile> loadGrowth(const DataFile& file, LoadProgress* progress = nullptr);
