#pragma once

#include "ui/FormDialog.h"
#include "ui_QuorvelRawForm.h"

#include <QString>

// The raw view: the data file as plain text, exactly as its lines read, so that
// the grid can be compared with the file. The box only shows: it can be
// scrolled, selected and copied from, not typed into.
class TfRawViewOfForm : public FormDialog, public Ui::TfRawViewOfForm {
    Q_OBJECT
    friend void ShowRawView(const QString& path);

public:
    explicit TfRawViewOfForm(QWidget* parent = nullptr);

    void FormShow() override;

private:
    QString FileToShow;
};

// The most the raw view takes. A text box holding much more needs seconds to
// fill and a lot of memory; past either limit the view reports the file as too
// large and stays empty.
inline constexpr qint64 kRawViewMostBytes = qint64(16) << 20;
inline constexpr qsizetype kRawViewMostLines = 250000;

// The lines of the file at path as the raw view shows them, joined with line
// feeds. Throws PlatformError when the file cannot be read or is too large.
QString ReadRawText(const QString& path);

// Shows the file at path as plain text, modally; returns when it has closed.
void ShowRawView(const QString& path);
