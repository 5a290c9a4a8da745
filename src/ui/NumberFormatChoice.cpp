/*
 * Maps a number format to the items of two combo boxes and back. The boxes hold all the state:
 * setUp gives each item its enum value as data, show finds items by that value and formatOf reads
 * it back. setUp must run first and once, as a second call would add the items again.
 */
#include "ui/NumberFormatChoice.h"

#include <algorithm>
#include <QComboBox>

namespace {

// Polishing the window applies its style and fonts to the box too; a size hint taken earlier could
// be measured in another font.
void fitToItems(QComboBox* box) {
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->window()->ensurePolished();
    box->resize(box->sizeHint().width(), box->height());
}

// A value that no item carries gives -1 from findData, and the first item is chosen.
void choose(QComboBox* box, int value) {
    box->setCurrentIndex(std::max(0, box->findData(value)));
}

} // namespace

namespace NumberFormatChoice {

void setUp(QComboBox* decimal, QComboBox* thousands) {
    decimal->addItem(QStringLiteral("Point: 1.5"), int(DecimalSeparator::Point));
    decimal->addItem(QStringLiteral("Comma: 1,5"), int(DecimalSeparator::Comma));
    thousands->addItem(QStringLiteral("None: 1000"), int(ThousandsSeparator::None));
    thousands->addItem(QStringLiteral("Point: 1.000"), int(ThousandsSeparator::Point));
    thousands->addItem(QStringLiteral("Comma: 1,000"), int(ThousandsSeparator::Comma));
    thousands->addItem(QStringLiteral("Space: 1 000"), int(ThousandsSeparator::Space));
    thousands->addItem(QStringLiteral("Apostrophe: 1'000"), int(ThousandsSeparator::Apostrophe));
    for (QComboBox* box : {decimal, thousands})
        fitToItems(box);
    show(NumberFormat{}, decimal, thousands);
}

NumberFormat formatOf(const QComboBox* decimal, const QComboBox* thousands) {
    return {DecimalSeparator(decimal->currentData().toInt()),
            ThousandsSeparator(thousands->currentData().toInt())};
}

void show(const NumberFormat& format, QComboBox* decimal, QComboBox* thousands) {
    choose(decimal, int(format.decimal));
    choose(thousands, int(format.thousands));
}

} // namespace NumberFormatChoice
