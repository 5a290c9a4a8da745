#pragma once

#include <QLabel>

class GridModel;
class QAbstractItemView;

// What the empty grid says before a file is shown: how to start. It stands in
// the middle of the grid, in the grid's colours, while the grid shows no file.
class StartHint : public QLabel {
    Q_OBJECT
public:
    StartHint(QAbstractItemView* grid, GridModel* model, const QString& text);

    // The widest the hint gets; a narrower grid makes it narrower and taller.
    static constexpr int kMostWidth = 460;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void place();

    QAbstractItemView* m_grid;
    GridModel* m_model;
};
