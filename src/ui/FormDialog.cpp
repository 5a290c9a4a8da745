/*
 * Does a dialog's one-time setup on its first show; the flag is set before FormShow runs, so a
 * show event during it starts nothing twice.
 */
#include "ui/FormDialog.h"

#include "ui/Dialogs.h"
#include "ui/WindowPlacement.h"

FormDialog::FormDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {}

void FormDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    centreOnScreen(this);
    runHandler([this] { FormShow(); });
}
