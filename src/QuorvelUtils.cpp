/*
 * Hands the main window's current type, delimiter and file to the core splitting and caption
 * routines, so fQuorvel must be set first.
 */
#include "QuorvelUtils.h"

#include "platform/TextLines.h"
#include "ui/Dialogs.h"
#include "QuorvelConst.h"
#include "QuorvelMain.h"

std::optional<QString> GetField(const QString& line, int n) {
    if (fQuorvel->FileTypeName.isEmpty()) {
        showMessage(MessageKind::Error, QString::fromLatin1(QuorvelConst::kNoFileTypeSelected));
        return std::nullopt;
    }
    return fieldOf(line, n, fQuorvel->CurrentDelimiter);
}

void SplitRecord(const QString& line, int count, RecordSlots& record) {
    fillRecord(
        line, count, [](QStringView l, int n) { return GetField(l.toString(), n); }, record);
}

int WidestFieldLength(int n) {
    // The caption's length is the floor: a caption of 6 characters over fields of at most 4 gives
    // 6.
    return widestOver(
        loadTextLines(fQuorvel->dataFilePath()), n,
        [](QStringView l, int k) { return GetField(l.toString(), k); }, CaptionLength(n));
}

int CaptionLength(int k) {
    return int(TypeStore::readCaption(fQuorvel->FileTypeName, k).size());
}

QString ReadDelimiterFor() {
    // Looked up afresh, not taken from CurrentDelimiter, which GetField splits with.
    return fQuorvel->SplitDescriptionFor(fQuorvel->dataFilePath()).delimiter;
}
