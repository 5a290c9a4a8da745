#pragma once

#include <QObject>
#include <QRect>
#include <vector>

class QWidget;

// The part of the main window below its controls: the find bar along the
// bottom; along the top a notice about the file, with the buttons that act on
// it at its right (the one that reads the file again, the one that sorts its rows
// again), and the filter bar under them; the grid in the room left.
// Laid out afresh as the window is resized and as a bar opens or closes.
//
// The controls above the area stand where they were designed, but for those
// at their right: where the window is narrower than the designed controls (a
// small screen at a large scale), those fold into a row of their own at the
// area's top, and the rest of the area moves down below them.
class GridArea : public QObject {
public:
    struct Parts {
        QWidget* grid;
        QWidget* notice;
        std::vector<QWidget*> buttons; // beside the notice, those not hidden
        QWidget* findBar;
        QWidget* filterBar;
        QWidget* sidePanel; // at the grid's right while it is shown
        std::vector<QWidget*> folding; // the controls that fold, left to right
    };

    // The area starts at the grid's designed top, its margin the grid's designed
    // left.
    GridArea(QWidget* window, const Parts& parts);

    // Takes the folding controls' places as they stand unfolded, once they have
    // grown to hold their text.
    void takePlaces();
    int top() const { return m_top; }
    // How wide the row of folded controls is, with the margins at its ends.
    int foldedWidth() const;
    void layOut();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Puts the folding controls where they belong at the window's width, and
    // says where the rest of the area starts.
    int placeFolding();

    QWidget* m_window;
    Parts m_parts;
    int m_top;
    std::vector<QRect> m_designed; // the folding controls' places when not folded
    int m_wideWidth = 0;           // the narrowest window they stand unfolded in
};
