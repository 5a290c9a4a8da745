#pragma once

#include <QObject>

class QWidget;

// The part of the main window below its controls: the find bar along the
// bottom; along the top a notice about the file, with the button that reads it
// again at its right, and the filter bar under them; the grid in the room left.
// Laid out afresh as the window is resized and as a bar opens or closes.
class GridArea : public QObject {
public:
    struct Parts {
        QWidget* grid;
        QWidget* notice;
        QWidget* reload;
        QWidget* findBar;
        QWidget* filterBar;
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
