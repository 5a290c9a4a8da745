#pragma once

// Small helpers of the tests of sort and filter: an order as a list to compare,
// and the desktop's language set for one test.

#include "core/rows/RowOrder.h"

#include <QList>
#include <QLocale>

// The records of order, row by row.
inline QList<int> listOf(const RowOrder& order) {
    QList<int> list;
    for (std::size_t row = 0; row < order.size(); ++row)
        list << int(order[row]);
    return list;
}

// Sets the desktop's language for one test and puts the old one back.
class LanguageForTest {
public:
    explicit LanguageForTest(const QString& name) { QLocale::setDefault(QLocale(name)); }
    ~LanguageForTest() { QLocale::setDefault(m_old); }

private:
    QLocale m_old;
};
