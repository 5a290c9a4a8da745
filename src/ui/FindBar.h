#pragma once

#include "core/rows/CellSearch.h"

#include <QMargins>
#include <QWidget>
#include <vector>

class QCheckBox;
class QComboBox;
class ElidedLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// Fills box with "All Columns" and a choice for each of columns (all of them
// when empty), by its caption ("Column n" for an empty one), in that order,
// keeping the column chosen where it is still offered.
void offerColumnsIn(QComboBox* box, const QStringList& captions,
                    const std::vector<int>& columns = {});
// The column chosen in such a box; -1 for "All Columns".
int chosenColumn(const QComboBox* box);
// Chooses column in such a box, or "All Columns" where it is not offered.
void chooseColumn(QComboBox* box, int column);
// Makes box a bar's column choice, as wide as a short caption needs.
void useColumnBox(QComboBox* box);
// Lays a bar out in two rows, so that every choice has its room at the window's
// designed width: first the label, the text and what to do with it, the text
// box taking the room left; second how to compare, then the message, which
// takes the room left.
void layOutBar(QWidget* bar, const QMargins& margins, const QList<QWidget*>& first,
               const QList<QWidget*>& second);

// The bar below the grid that says what to find: the text, whether case and the
// whole cell must match, and in which column. It asks for the next or previous
// match and shows how a search went; while one runs it shows its progress and
// can cancel it.
class FindBar : public QWidget {
    Q_OBJECT
public:
    explicit FindBar(QWidget* parent = nullptr);

    CellQuery query() const;
    // The columns offered besides "All Columns", by their captions, in the
    // order given.
    void setColumns(const QStringList& captions, const std::vector<int>& columns);

    // Shows the bar with its text selected, ready for typing.
    void open();
    void setStatus(const QString& text);
    QString status() const;
    // A search runs: progress (0..1000) and Cancel are shown.
    void setBusy(bool busy);
    void setProgress(int permille);

    QLineEdit* textBox() const { return m_text; }

signals:
    void findRequested(SearchDirection direction);
    void cancelRequested();
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* m_text;
    QCheckBox* m_matchCase;
    QCheckBox* m_wholeCell;
    QComboBox* m_column;
    QPushButton* m_next;
    QPushButton* m_previous;
    QProgressBar* m_progress;
    QPushButton* m_cancel;
    ElidedLabel* m_status;
};
