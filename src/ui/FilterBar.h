#pragma once

#include "core/rows/RowFilter.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class ElidedLabel;
class QLineEdit;

// The bar above the grid that says which records to show: those with a cell,
// in one column or any, that holds the text (or matches it as a pattern). While
// a filter is in force the bar stays open.
class FilterBar : public QWidget {
    Q_OBJECT
public:
    explicit FilterBar(QWidget* parent = nullptr);

    RowFilterQuery query() const;
    // Sets the text and the column (-1 for any) the bar shows.
    void setQuery(const QString& text, int column);
    // Sets every choice of the bar to query's.
    void setQuery(const RowFilterQuery& query);
    // The columns offered besides "All Columns", by their captions.
    void setColumns(const QStringList& captions);

    // Shows the bar with its text selected, ready for typing.
    void open();
    void setStatus(const QString& text);
    QString status() const;

    QLineEdit* textBox() const { return m_text; }

signals:
    void applyRequested();
    void clearRequested();
    // Close or Esc: the bar goes, and the filter with it.
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* m_text;
    QCheckBox* m_matchCase;
    QCheckBox* m_pattern;
    QCheckBox* m_wholeCell;
    QComboBox* m_column;
    ElidedLabel* m_status;
};
