/*
 * Opens files of one column in the main window and checks the width the grid gives that column
 * against the text measured in the grid's font. OneColumn sets up the type and offers the
 * measurements, and lines() builds the file. The tests cover widths set by the contents or
 * caption, widths set by the character count, and fields too long to be shown whole.
 */
#include "core/split/FieldParser.h"
#include "QuorvelMain.h"
#include "TestEnvironment.h"
#include "ui/GridDelegate.h"
#include "ui/GridModel.h"
#include "WindowFixture.h"

#include <QHeaderView>
#include <QStyleOptionHeader>
#include <QTest>

using namespace MainWindowDriver;

namespace {

void writeOneColumnType(const TestEnvironment& env) {
    env.writeTypeList("Column\r\n");
    env.writeDescription("Column", "[General]\r\nNumCols=1\r\nDelimiter=;\r\n");
}

struct OneColumn : WindowFixture {
    OneColumn() : WindowFixture(writeOneColumnType) {}

    int width() const { return w.strgrd->columnWidth(0); }
    QFontMetrics cellMetrics() const { return QFontMetrics(w.strgrd->font()); }
    // The room the header's style gives the caption in a section as wide as the
    // column, the sort indicator beside it.
    int captionRoom() const {
        // Asks the style itself, since margins and the indicator's size differ between styles. The
        // option needs the real column width and a sort indicator, or the answer would not be the
        // room left beside one.
        const QHeaderView* header = w.strgrd->horizontalHeader();
        QStyleOptionHeader option;
        option.initFrom(header);
        option.state |= QStyle::State_Horizontal;
        option.orientation = Qt::Horizontal;
        option.rect = QRect(0, 0, width(), header->height());
        option.text = model()->caption(0);
        option.sortIndicator = QStyleOptionHeader::SortDown;
        return header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header).width();
    }
};

// One field a line, each ended by the delimiter: a line without one has no fields.
QByteArray lines(const QStringList& fields) {
    // The last field needs its own ending, as join() only puts text between fields: "13" and "0"
    // become "13;", "0;" on two lines.
    return (fields.join(QStringLiteral(";\n")) + QStringLiteral(";\n")).toUtf8();
}

} // namespace

class TestColumnFit : public QObject {
    Q_OBJECT

private slots:
    // Every field and the caption are shown whole, in the grid's own font.
    void columnsHoldTheirWidestFieldAndCaption_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("numbers") << "n" << QStringList{"13", "2625704", "0"};
        // All three have two characters but different widths, so a width taken from the character
        // count alone could not be relied on here.
        QTest::newRow("two letters") << "c" << QStringList{"Cc", "Wm", "Mw"};
        QTest::newRow("caption beside the sort indicator") << "amount" << QStringList{"1"};
        QTest::newRow("wide letters") << "w" << QStringList{"WWWWWWWWWWWWWWWWWWWW", "MMM"};
        QTest::newRow("accented") << "Ort" << QStringList{"Émile Zoë Ångström", "Ø"};
    }
    void columnsHoldTheirWidestFieldAndCaption() {
        QFETCH(QString, caption);
        QFETCH(QStringList, fields);
        OneColumn o;
        // Writes the description again with a caption added, before showWithType() picks the type.
        o.env.writeDescription("Column", "[General]\r\nNumCols=1\r\nDelimiter=;\r\n[ColNames]\r\n"
                                         "ElCaption1=" +
                                             caption.toUtf8() + "\r\n");
        QVERIFY(o.showWithType());
        o.openBytes("column.txt", lines(fields));
        for (const QString& field : fields) {
            QVERIFY2(o.width() >= GridDelegate::cellNeeds(o.cellMetrics().horizontalAdvance(field)),
                     qPrintable(field));
            // shownText() gives a field back unchanged when it fits, so an equal text means
            // nothing was cut.
            QCOMPARE(GridDelegate::shownText(field, o.cellMetrics(), o.width()), field);
        }
        // The caption is measured in the header's font, which may differ from the cells'.
        QVERIFY2(o.captionRoom() >=
                     o.w.strgrd->horizontalHeader()->fontMetrics().horizontalAdvance(caption),
                 qPrintable(QString::number(o.captionRoom())));
    }

    // Narrow letters keep the designed width of 7 pixels a character (5 beyond 20).
    void theDesignedWidthStaysWhereItGivesMore() {
        OneColumn o;
        QVERIFY(o.showWithType());
        const QString narrow(30, u'i');
        o.openBytes("narrow.txt", lines({narrow}));
        // Makes sure the case applies: if the text were as wide as the designed width, the check
        // below could not tell which of the two set the column.
        QVERIFY(o.cellMetrics().horizontalAdvance(narrow) < columnWidthForLength(30));
        QCOMPARE(o.width(), columnWidthForLength(30));
    }

    // A field far longer than a column should be is cut, and says so with an
    // ellipsis.
    void aVeryLongFieldEndsInAnEllipsis() {
        OneColumn o;
        QVERIFY(o.showWithType());
        QString longField;
        // Forty numbered words make 269 characters once the last blank is trimmed, and the numbers
        // make each word distinct.
        for (int i = 0; i < 40; ++i)
            longField += QStringLiteral("Word%1 ").arg(i);
        o.openBytes("long.txt", lines({longField.trimmed(), "short"}));
        const QFontMetrics metrics = o.cellMetrics();
        // The column stays narrower than the whole text needs, yet no narrower than the designed
        // width for its length.
        QVERIFY(o.width() <
                GridDelegate::cellNeeds(metrics.horizontalAdvance(longField.trimmed())));
        QVERIFY(o.width() >= columnWidthForLength(int(longField.trimmed().size())));
        const QString shown = GridDelegate::shownText(longField.trimmed(), metrics, o.width());
        QVERIFY(shown.endsWith(QChar(0x2026)));
        // Without its last character, the ellipsis, what is shown must be an unchanged beginning
        // of the field.
        QVERIFY(longField.startsWith(shown.chopped(1)));
        // The ellipsis counts towards the width too: the cut text has to fit between the cell's
        // left and right margins.
        QVERIFY(metrics.horizontalAdvance(shown) <=
                o.width() - GridDelegate::kTextLeft - GridDelegate::kTextRight);
        QCOMPARE(GridDelegate::shownText("short", metrics, o.width()), QString("short"));
    }
};

// Widgets and font metrics need a full QApplication, which this macro creates.
QTEST_MAIN(TestColumnFit)
#include "tst_columnfit.moc"
