#pragma once

#include <functional>
#include <QObject>
#include <vector>

class QHeaderView;
class QMenu;

// The menu a column's caption opens on a right click: each part of the grid
// that acts on a column adds its entries. A header attached later (the frozen
// columns' own) opens the same menu.
class CaptionMenu : public QObject {
    Q_OBJECT
public:
    explicit CaptionMenu(QHeaderView* header);

    // Adds entries about column to menu; parts are asked in the order added, a
    // separator between them.
    using Part = std::function<void(QMenu& menu, int column)>;
    void addPart(const Part& part) { m_parts.push_back(part); }

    void attach(QHeaderView* header);

private:
    std::vector<Part> m_parts;
};
