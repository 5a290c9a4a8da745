#include "QuorvelRawForm.h"

#include "platform/PlatformError.h"
#include "platform/TextLines.h"
#include "QuorvelConst.h"

#include <algorithm>
#include <QFileInfo>
#include <QLocale>

namespace {

// In one pass: a path holding "%1" stays as it is.
PlatformError tooLarge(const QString& path, const QString& measure) {
    return PlatformError(
        QStringLiteral("Text exceeds memo capacity: \"%1\" holds %2, the raw view shows up to "
                       "%3 and %4 lines")
            .arg(path, measure, QLocale::c().formattedDataSize(kRawViewMostBytes),
                 QString::number(kRawViewMostLines)));
}

// At least the number of line breaks in text: each break holds a CR, an LF or
// both, so the larger count is never above the true number.
qsizetype fewestLineBreaks(QByteArrayView text) {
    return std::max(text.count('\n'), text.count('\r'));
}

} // namespace

QString ReadRawText(const QString& path) {
    const qint64 size = QFileInfo(path).size();
    if (size > kRawViewMostBytes)
        throw tooLarge(path, QLocale::c().formattedDataSize(size));
    const QByteArray bytes = readWholeFile(path);
    // The file may have grown since its size was taken.
    if (bytes.size() > kRawViewMostBytes)
        throw tooLarge(path, QLocale::c().formattedDataSize(bytes.size()));
    const qsizetype breaks = fewestLineBreaks(textBeforeNul(bytes));
    if (breaks > kRawViewMostLines)
        throw tooLarge(path, QStringLiteral("%1 lines or more").arg(breaks));
    return decodeLines(bytes).join(QLatin1Char('\n'));
}

TfRawViewOfForm::TfRawViewOfForm(QWidget* parent) : FormDialog(parent) {
    setupUi(this);
    // The text box fills the window, which can grow to the whole screen.
    setWindowFlag(Qt::WindowMaximizeButtonHint);
}

void TfRawViewOfForm::FormShow() {
    mmo->setPlainText(ReadRawText(FileToShow));
}

void ShowRawView(const QString& path) {
    TfRawViewOfForm form;
    form.setWindowTitle(
        QString::asprintf(QuorvelConst::kRawViewCaptionFormat, qUtf8Printable(path)));
    form.FileToShow = path;
    form.exec();
}
