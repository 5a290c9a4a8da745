/*
 * Opens a menu on a header's right click, filled anew each time from the parts held by then, so
 * parts added after attach appear as well.
 */
#include "ui/CaptionMenu.h"

#include <QHeaderView>
#include <QMenu>

CaptionMenu::CaptionMenu(QHeaderView* header) : QObject(header) {
    attach(header);
}

void CaptionMenu::attach(QHeaderView* header) {
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, [this, header](QPoint at) {
        const int column = header->logicalIndexAt(at);
        // A click beyond the last column gives -1.
        if (column < 0)
            return;
        QMenu menu(header);
        for (const Part& part : m_parts) {
            if (!menu.isEmpty())
                menu.addSeparator();
            part(menu, column);
        }
        menu.exec(header->viewport()->mapToGlobal(at));
    });
}
