#include "QuorvelAboutBox.h"

#include "core/types/TypeStore.h"
#include "ui/Dialogs.h"
#include "ui/ReadableColour.h"
#include "ui/TextFit.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>

namespace {

// The label's own style sheet wins over the window's navy.
void setTextColour(QLabel* label, const QColor& colour) {
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
}

} // namespace

TfAboutQuorvel::TfAboutQuorvel(QWidget* parent) : FormDialog(parent) {
    setupUi(this);
    lblBooksLink->installEventFilter(this);
    FormCreate();
}

QUrl TfAboutQuorvel::documentationUrl() {
    const QDir programDir(QCoreApplication::applicationDirPath());
    QString readme =
        QDir::cleanPath(programDir.filePath(QStringLiteral(QUORVEL_README_FROM_PROGRAM)));
    // Run from the build tree, before it is installed: the README of the sources.
    if (!QFileInfo::exists(readme))
        readme = QStringLiteral(QUORVEL_SOURCE_README);
    return QUrl::fromLocalFile(readme);
}

void TfAboutQuorvel::FormCreate() {
    lblAboutSpiel->setText(lblAboutSpiel->text().arg(QStringLiteral(QUORVEL_VERSION)));
    const QString address = documentationUrl().toString();
    lblBooksLink->setText(address);
    lblBooksLink->setToolTip(address);
    showTypeListFolder();
    FixWindowSize();
}

void TfAboutQuorvel::showTypeListFolder() {
    const QFileInfo list(TypeStore::typeListPath());
    const QString folder = list.absolutePath();
    // A long folder has no blank to wrap at: it loses its middle rather than its end.
    lblAboutSpiel3->ensurePolished();
    const QString shown = lblAboutSpiel3->fontMetrics().elidedText(
        QDir::toNativeSeparators(folder), Qt::ElideMiddle, lblAboutSpiel3->width());
    lblAboutSpiel3->setText(lblAboutSpiel3->text().arg(shown));
    lblAboutSpiel3->setToolTip(QDir::toNativeSeparators(list.absoluteFilePath()));
}

void TfAboutQuorvel::FixWindowSize() {
    // The texts wrap in whatever font stands in for the layout's; the window
    // grows to hold them.
    fitTextByPosition(this);
    setFixedSize(size());
}

void TfAboutQuorvel::FormShow() {
    setTextColour(lblAboutSpiel, kSpielColour);
    setTextColour(lblBooksLink, kLinkColour);
    setTextColour(lblAboutSpiel2, kSpiel2Colour);
    setTextColour(lblAboutSpiel3, kSpiel3Colour);
    // Where a colour does not read well on the palette in use, a readable one of
    // its hue stands in.
    ReadableColour::keepReadable(this);
}

bool TfAboutQuorvel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblBooksLink && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        runHandler([this] { lblBooksLinkClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfAboutQuorvel::lblBooksLinkClick() {
    // Whether a browser could be started is of no concern here: a failure passes
    // silently.
    QDesktopServices::openUrl(QUrl(lblBooksLink->text()));
}

void ShowAboutBox() {
    TfAboutQuorvel box;
    box.exec();
}
