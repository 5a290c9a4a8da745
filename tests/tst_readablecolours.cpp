/*
 * Measures the contrast of text with its background in the program's windows, under a light and a
 * dark palette, and tests the function that fits a colour to a background. PaletteInUse sets the
 * application's palette before the windows are built and restores the former one when the test
 * ends. unreadableLabels then goes through a window's labels and returns a text that is empty when
 * they pass, so it serves both as the condition and as the failure message. The limit is
 * ReadableColour::kReadable throughout.
 */
#include "NewFileTypeDescriberForm.h"
#include "QuorvelAboutBox.h"
#include "QuorvelMain.h"
#include "TestEnvironment.h"
#include "ui/ReadableColour.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// A dark palette of the kind desktop themes give: light text on dark grey.
QPalette darkPalette() {
    QPalette palette;
    const QColor window(53, 53, 53), base(42, 42, 42), text(220, 220, 220);
    // setColor without a colour group sets the role for active, inactive and disabled widgets
    // alike, so the palette stays dark when a window loses the focus.
    for (const auto role : {QPalette::Window, QPalette::Button, QPalette::AlternateBase})
        palette.setColor(role, window);
    palette.setColor(QPalette::Base, base);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                            QPalette::BrightText, QPalette::HighlightedText})
        palette.setColor(role, text);
    palette.setColor(QPalette::Highlight, QColor(42, 130, 218));
    return palette;
}

// The application's palette for one test, the one before put back at its end.
class PaletteInUse {
public:
    explicit PaletteInUse(const QPalette& palette) { QApplication::setPalette(palette); }
    ~PaletteInUse() { QApplication::setPalette(m_before); }
    PaletteInUse(const PaletteInUse&) = delete;
    PaletteInUse& operator=(const PaletteInUse&) = delete;

private:
    // Member initializers run before the constructor's body, so this copies the palette in use
    // before setPalette replaces it.
    const QPalette m_before = QApplication::palette();
};

// The contrast of each shown label's text with its window's background; the
// labels below kReadable, with their contrast, in a message.
QString unreadableLabels(QWidget& window) {
    const QColor background = window.palette().color(QPalette::Window);
    QString unreadable;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        // Visibility is asked relative to the window, so a label hidden on its own is skipped
        // whether or not the window itself is on screen.
        if (!label->isVisibleTo(&window) || label->text().isEmpty())
            continue;
        // Style sheets and the style may change a label's palette only when it is polished, so
        // this has to come before the colour is read.
        label->ensurePolished();
        const QColor text = label->palette().color(label->foregroundRole());
        const double contrast = ReadableColour::contrast(text, background);
        if (contrast < ReadableColour::kReadable)
            unreadable += QStringLiteral("%1 %2 on %3: %4; ")
                              .arg(label->objectName(), text.name(), background.name())
                              .arg(contrast, 0, 'f', 2);
    }
    return unreadable;
}

} // namespace

class TestReadableColours : public QObject {
    Q_OBJECT

private slots:
    void everyLabelReadsWell_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("default palette") << false;
        QTest::newRow("dark palette") << true;
    }
    void everyLabelReadsWell() {
        QFETCH(bool, dark);
        // Declared first and so destroyed last, after the windows below. The light row takes the
        // style's standard palette and not the one in use, which may follow the desktop.
        PaletteInUse palette(dark ? darkPalette() : QApplication::style()->standardPalette());
        TestEnvironment env;
        TfQuorvel w;
        // The notice is given a text and shown, or it could be passed over as hidden or empty.
        w.lblNotice->setText("The type was guessed from the file.");
        w.lblNotice->show();
        w.show();
        QVERIFY2(unreadableLabels(w).isEmpty(), qPrintable(unreadableLabels(w)));
        TfNewFileTypeDescriber d;
        d.show();
        // A box gets the keyboard focus only in an active window, and the palette checked below is
        // the one it has with the focus.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QVERIFY2(unreadableLabels(d).isEmpty(), qPrintable(unreadableLabels(d)));
        // The box with the focus keeps its light blue; its text reads on it.
        d.edtFileTypeName->setFocus();
        const QPalette focused = d.edtFileTypeName->palette();
        QVERIFY(ReadableColour::contrast(focused.color(QPalette::Text),
                                         focused.color(QPalette::Base)) >=
                ReadableColour::kReadable);
        d.close();
        TfAboutQuorvel about;
        about.show();
        QVERIFY2(unreadableLabels(about).isEmpty(), qPrintable(unreadableLabels(about)));
    }

    // The colours designed for the default palette stay where they read well.
    void designedColoursStayWhereTheyReadWell() {
        TestEnvironment env;
        TfQuorvel w;
        w.show();
        const QColor background = w.palette().color(QPalette::Window);
        for (QLabel* label : {w.Label1, w.lblFileOrigin}) {
            label->ensurePolished();
            const QColor designed = label == w.Label1 ? QColor("navy") : QColor("blue");
            // Makes sure the background lets the designed colour read well; only then must the
            // label keep it exactly.
            QVERIFY(ReadableColour::contrast(designed, background) >= ReadableColour::kReadable);
            QCOMPARE(label->palette().color(QPalette::WindowText), designed);
        }
    }

    void aColourThatDoesNotReadWellKeepsItsHue_data() {
        QTest::addColumn<QColor>("designed");
        QTest::addColumn<QColor>("background");
        QTest::newRow("green on light grey") << QColor("green") << QColor(239, 239, 239);
        QTest::newRow("orange on light grey") << QColor(255, 104, 0) << QColor(239, 239, 239);
        QTest::newRow("navy on dark grey") << QColor("navy") << QColor(53, 53, 53);
        QTest::newRow("blue on black") << QColor("blue") << QColor(Qt::black);
        // Text and background are the same here, and grey has no hue to keep, so only the contrast
        // is checked.
        QTest::newRow("grey on grey") << QColor(119, 119, 119) << QColor(119, 119, 119);
    }
    void aColourThatDoesNotReadWellKeepsItsHue() {
        QFETCH(QColor, designed);
        QFETCH(QColor, background);
        // The row must start from a colour that fails, or a function that changed nothing would
        // pass.
        QVERIFY(ReadableColour::contrast(designed, background) < ReadableColour::kReadable);
        const QColor chosen = ReadableColour::on(background, designed);
        QVERIFY(ReadableColour::contrast(chosen, background) >= ReadableColour::kReadable);
        // Grey has a saturation of 0 and is left out, as Qt gives it the hue -1. The 2 degrees
        // allow for rounding to whole colour values: the orange has hue 24, so 22 to 26 passes.
        if (designed.hslSaturation() > 0)
            QVERIFY(std::abs(chosen.hslHue() - designed.hslHue()) <= 2);
    }
};

QTEST_MAIN(TestReadableColours)
#include "tst_readablecolours.moc"
