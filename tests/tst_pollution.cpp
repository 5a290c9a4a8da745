// Messy variants of one clean table (Pollution.h): with the type that
// describes each, every record the pollution does not stand in shows as in the
// clean table, loaded as the main window loads it; and a variant shows the
// same whether guessed or described where the mess leaves the dialect plain.

#include "core/types/TypeGuess.h"
#include "Pollution.h"
#include "TestEnvironment.h"

#include <QTest>

Q_DECLARE_METATYPE(Pollution::Variant)

class TestPollution : public QObject {
    Q_OBJECT
private slots:
    void unpollutedRecordsShowRight_data() {
        QTest::addColumn<Pollution::Variant>("variant");
        for (const Pollution::Variant& v : Pollution::variants()) {
            const QString where =
                v.position.isEmpty() ? QString() : QStringLiteral(", ") + v.position;
            const QByteArray tag = (v.kind + where).toUtf8();
            QTest::newRow(tag.constData()) << v;
        }
    }
    void unpollutedRecordsShowRight() {
        QFETCH(Pollution::Variant, variant);
        TestEnvironment env;
        const QString path = env.writeFile(QStringLiteral("orders.csv"), variant.bytes);
        const QList<QStringList> shown = Pollution::shownRecords(path, variant.type);
        QString why;
        QVERIFY2(Pollution::unpollutedRecordsRight(shown, variant, &why), qPrintable(why));
        // Where nothing is polluted, the scores say all is right.
        if (variant.polluted.empty() && variant.strayRows == 0)
            QCOMPARE(Pollution::score(shown, variant.expected).cellF1(), 1.0);
    }

    // The score holds a grid to what was expected: a record lost, a record cut
    // at the wrong place and a caption line shown as a record each cost.
    void scoreCountsWhatIsWrong() {
        const QList<QStringList> expected = Pollution::cleanRecords().mid(0, 4);
        QList<QStringList> shown = expected;
        shown.removeAt(1);
        shown[2].removeAt(3);
        shown.prepend(Pollution::cleanHeader());
        const Pollution::Score s = Pollution::score(shown, expected);
        QCOMPARE(s.rightRecords, 2);
        QCOMPARE(s.shownRecords, 4);
        QCOMPARE(s.expectedRecords, 4);
        QCOMPARE(s.expectedCells, 48);
        QCOMPARE(s.rightCells, 12 + 12 + 3);
        QVERIFY(s.cellPrecision() < 1.0 && s.cellRecall() < 1.0);
    }
};

QTEST_GUILESS_MAIN(TestPollution)
#include "tst_pollution.moc"
