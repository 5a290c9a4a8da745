/*
 * Asks for the export format, captions row and line ends, and turns the answers into an
 * ExportChoice. ask() builds the offer from the settings, gets an answer from the hook or a modal
 * dialog, and stores the format and line ends of an accepted one. Inside the dialog a format
 * change updates the captions box, until the user has settled it, and the note about columns.
 */
#include "ui/ExportDialog.h"

#include "platform/Settings.h"
#include "ui/DelimiterChoice.h"

#include <algorithm>
#include <iterator>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// In the order the constructor adds the items to the format box: an index there is an index here,
// so both must change together. The constructor also reaches the type's own format by its
// position, 2.
constexpr ExportFormat kFormats[] = {ExportFormat::Csv, ExportFormat::Tsv,
                                     ExportFormat::TypeDelimited, ExportFormat::OriginalRecords};

} // namespace

ExportDialog::ExportDialog(QWidget* parent, const QString& typeDelimiter,
                           const ExportChoice& initial)
    : QDialog(parent), m_format(new QComboBox(this)),
      m_captions(new QCheckBox(QStringLiteral("First row of &captions"), this)),
      m_lineEnds(new QComboBox(this)), m_columns(new QLabel(this)) {
    setWindowTitle(QStringLiteral("Export Shown Rows"));
    m_format->setObjectName(QStringLiteral("format"));
    m_captions->setObjectName(QStringLiteral("captions"));
    m_lineEnds->setObjectName(QStringLiteral("lineEnds"));
    m_format->addItem(QStringLiteral("CSV (comma-separated, UTF-8)"));
    m_format->addItem(QStringLiteral("TSV (tab-separated, UTF-8)"));
    m_format->addItem(
        typeDelimiter.isEmpty()
            ? QStringLiteral("As the type (no type is chosen)")
            : QStringLiteral("%1 as the type").arg(DelimiterChoice::textOf(typeDelimiter)));
    m_format->addItem(QStringLiteral("Original records, byte for byte"));
    if (typeDelimiter.isEmpty()) {
        // The item is disabled rather than left out, so the original records stay at index 3 as in
        // kFormats.
        if (auto* items = qobject_cast<QStandardItemModel*>(m_format->model()))
            items->item(2)->setEnabled(false);
    }
    m_lineEnds->addItem(QStringLiteral("LF (Linux, macOS)"));
    m_lineEnds->addItem(QStringLiteral("CR LF (Windows)"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Format:"), m_format);
    form->addRow(QString(), m_captions);
    form->addRow(QStringLiteral("&Line ends:"), m_lineEnds);
    m_columns->setObjectName(QStringLiteral("columns"));
    m_columns->setWordWrap(true);
    m_columns->hide();
    form->addRow(QString(), m_columns);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Export..."));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    const auto formatAt = std::find(std::begin(kFormats), std::end(kFormats), initial.format);
    m_format->setCurrentIndex(int(formatAt - std::begin(kFormats)));
    m_captions->setChecked(initial.captions);
    // A starting value that differs from the format's default counts as the user's own: CSV
    // without captions sets this, and a later change of format then leaves the box clear.
    m_captionsChosen = initial.captions != captionsByDefault(initial.format);
    m_lineEnds->setCurrentIndex(initial.crlf ? 1 : 0);
    // clicked comes from the user and not from setChecked, so the ticks formatChosen() sets are
    // not taken for a choice.
    connect(m_captions, &QCheckBox::clicked, this, [this] { m_captionsChosen = true; });
    connect(m_format, &QComboBox::currentIndexChanged, this, &ExportDialog::formatChosen);
}

void ExportDialog::formatChosen() {
    if (!m_captionsChosen)
        m_captions->setChecked(captionsByDefault(choice().format));
    m_columns->setText(columnsNote());
}

void ExportDialog::setColumnsNote(const QString& columns) {
    m_columnsText = columns;
    // The text is built here as well as in formatChosen(), since the note can arrive after the
    // format was set.
    m_columns->setText(columnsNote());
    m_columns->setVisible(!columns.isEmpty());
}

QString ExportDialog::columnsNote() const {
    if (m_columnsText.isEmpty())
        return {};
    // A record written as it stands keeps every field.
    return choice().format == ExportFormat::OriginalRecords
               ? QStringLiteral("Columns: every one, as the records stand")
               : QStringLiteral("Columns: %1").arg(m_columnsText);
}

ExportChoice ExportDialog::choice() const {
    // A box with nothing selected has index -1, which the clamp turns into 0, CSV.
    return {kFormats[std::clamp(m_format->currentIndex(), 0, int(std::size(kFormats)) - 1)],
            m_captions->isChecked(), m_lineEnds->currentIndex() == 1};
}

std::optional<ExportChoice> ExportDialog::ask(QWidget* parent, const QString& typeDelimiter,
                                              const QString& columns) {
    ExportChoice offered;
    offered.format = exportFormatNamed(Settings::exportFormat()).value_or(ExportFormat::Csv);
    // A remembered format that needs the type's delimiter falls back to CSV when there is none, as
    // the dialog disables that item. This comes before the captions default, which depends on the
    // final format.
    if (offered.format == ExportFormat::TypeDelimited && typeDelimiter.isEmpty())
        offered.format = ExportFormat::Csv;
    offered.captions = captionsByDefault(offered.format);
    offered.crlf = Settings::exportCrlf();
    std::optional<ExportChoice> chosen;
    if (hook) {
        chosen = hook(offered);
    } else {
        ExportDialog dialog(parent, typeDelimiter, offered);
        dialog.setColumnsNote(columns);
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.choice();
    }
    // Cancelling leaves the settings as they were. The captions choice is not stored, so the next
    // call starts from the format's default again.
    if (chosen) {
        Settings::setExportFormat(exportFormatName(chosen->format));
        Settings::setExportCrlf(chosen->crlf);
    }
    return chosen;
}
