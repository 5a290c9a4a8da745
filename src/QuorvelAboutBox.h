#pragma once

#include "ui/FormDialog.h"
#include "ui_QuorvelAboutBox.h"

#include <QColor>
#include <QUrl>

// The about window: what Quorvel is, its version, and a link to the
// documentation installed with it.
class TfAboutQuorvel : public FormDialog, public Ui::TfAboutQuorvel {
    Q_OBJECT
public:
    explicit TfAboutQuorvel(QWidget* parent = nullptr);

    // The colours the four labels take when the window is shown.
    static constexpr QColor kSpielColour{144, 48, 96};
    static constexpr QColor kLinkColour{0, 48, 96};
    static constexpr QColor kSpiel2Colour{48, 152, 96};
    static constexpr QColor kSpiel3Colour{255, 104, 0};

    // The README installed beside the program (share/doc/quorvel under the
    // installation prefix); the link label shows this address.
    static QUrl documentationUrl();

    void FormCreate();
    void FormShow() override;
    void lblBooksLinkClick();
    void FixWindowSize();
    // The third note names the folder of the type list in use.
    void showTypeListFolder();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Shows the about window modally; returns when it has closed.
void ShowAboutBox();
