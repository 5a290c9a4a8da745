#pragma once

#include "core/profile/ColumnProfile.h"

#include <QFrame>

class ProfileChart;
class QFormLayout;
class QLabel;
class QPushButton;
class QTableWidget;

// The column profile beside the grid: what the column holds, its range and
// spread, a picture (a histogram of numbers, dates and times; the top values of
// text) and its values with their counts and shares, which can be sorted by any
// of them. Clicking a value, in the list or the picture, asks for the rows that
// hold it.
class ProfilePanel : public QFrame {
    Q_OBJECT
public:
    explicit ProfilePanel(QWidget* parent = nullptr);

    // Shows profile of the column captioned caption, made of rows rows; filtered
    // tells whether a filter picked them.
    void showProfile(const ColumnProfile& profile, const QString& caption, std::size_t rows,
                     bool filtered);
    // Says that the rows shown are no longer those profiled.
    void setOutdated(bool outdated);
    void clear();

    ProfileChart* chart() const { return m_chart; }
    QTableWidget* valueList() const { return m_values; }
    // The text of the fact labelled name ("Holds", "Distinct", ...); empty when none.
    QString fact(const QString& name) const;
    const ColumnProfile& profile() const { return m_profile; }

signals:
    // The user clicked a value: the rows holding it are wanted.
    void valueChosen(int column, const QString& value);
    void againRequested();
    void closeRequested();

private:
    void addFact(const QString& name);
    void setFact(const QString& name, const QString& text);
    void showChart();
    void showValues();

    ColumnProfile m_profile;
    QLabel* m_title;
    QLabel* m_rows;
    QLabel* m_outdated;
    QPushButton* m_again;
    QFormLayout* m_facts;
    QLabel* m_chartTitle;
    ProfileChart* m_chart;
    QLabel* m_listTitle;
    QTableWidget* m_values;
};
