#pragma once

#include "core/rows/RowExport.h"

#include <functional>
#include <optional>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;

// How the shown rows are exported: the format, a first row of captions and the
// line ends.
struct ExportChoice {
    ExportFormat format = ExportFormat::Csv;
    bool captions = true;
    bool crlf = false;
    bool operator==(const ExportChoice&) const = default;
};

// Asks how the shown rows are exported. The format and the line ends are
// remembered from the last export; the captions row is on for the formats that
// split the cells and off for the original records, unless the user has ticked
// or cleared it.
class ExportDialog : public QDialog {
    Q_OBJECT
public:
    // typeDelimiter is the delimiter of the type shown; without one the type's
    // own format is not offered.
    ExportDialog(QWidget* parent, const QString& typeDelimiter, const ExportChoice& initial);

    ExportChoice choice() const;

    // Says which columns are written when they are not every column in file
    // order, as columns does ("3 of 5 columns, in the order shown"); empty: no
    // word about them.
    void setColumnsNote(const QString& columns);
    QString columnsNote() const;

    // Shows the dialog (or asks the hook) starting from the remembered choices,
    // and remembers the new ones; nothing when the user cancels.
    static std::optional<ExportChoice> ask(QWidget* parent, const QString& typeDelimiter,
                                           const QString& columns = {});

    // Answers ask() without a dialog, given the choice the dialog would start
    // from; tests set it. Empty: the dialog is shown.
    static inline std::function<std::optional<ExportChoice>(const ExportChoice& offered)> hook;

    // The captions row a format has unless the user says otherwise.
    static bool captionsByDefault(ExportFormat format) {
        return format != ExportFormat::OriginalRecords;
    }

private:
    void formatChosen();

    QComboBox* m_format;
    QCheckBox* m_captions;
    QComboBox* m_lineEnds;
    QLabel* m_columns;
    QString m_columnsText;
    bool m_captionsChosen = false; // the user ticked or cleared the box
};
