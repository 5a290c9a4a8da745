#pragma once

#include <QObject>
#include <vector>

class QWidget;

// The part of the main window below its controls: the find bar along the
// bottom; along the top a notice about the file, with the buttons that act on
// it at its right (the one that reads the file again, the one that sorts its rows
// again), and the filter bar under them; the grid in the room left.
// Laid out afresh as the window is resized and as a bar opens or closes.
class GridArea : public QObject {
public:
    struct Parts {
        QWidget* grid;
        QWidget* notice;
        std::vector<QWidget*> buttons; // beside the notice, those not hidden
        QWidget* findBar;
        QWidget* filterBar;
        QWidget* sidePanel; // at the grid's right while it is shown
    };

    // The area starts at the grid's designed top, its margin the grid's designed
    // left.
    GridArea(QWidget* window, const Parts& parts);

    int top() const { return m_top; }
    void layOut();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    Parts m_parts;
    int m_top;
};
