/*
 * Keeps the captions of a type's elements past the listed boxes, and shows or hides the note that
 * tells of them. take() stores captions and sets the count box's maximum; captions() and
 * showNote() then work from a count they are given.
 */
#include "ui/ElementsBeyond.h"

#include "core/types/TypeStore.h"
#include "ui/TextRoom.h"
#include "ui/WindowPlacement.h"

#include <algorithm>
#include <QLabel>
#include <QSpinBox>
#include <QWidget>

ElementsBeyond::ElementsBeyond(QSpinBox* count, QLabel* note, int listed, QString noteFormat)
    : m_count(count), m_note(note), m_listed(listed), m_noteFormat(std::move(noteFormat)) {
    m_note->setWordWrap(true);
    m_note->hide();
}

void ElementsBeyond::take(int count, const QStringList& captions) {
    // With 10 listed, a count of 12 keeps captions 11 and 12; a count of 6 is raised to 10 and
    // keeps none.
    const int most = std::clamp(count, m_listed, TypeStore::kMostColumns);
    m_captions = captions.mid(m_listed, most - m_listed);
    m_count->setMaximum(most);
}

QStringList ElementsBeyond::captions(int count) const {
    QStringList kept = m_captions.mid(0, std::max(0, count - m_listed));
    while (kept.size() < count - m_listed)
        kept.append(QString());
    return kept;
}

void ElementsBeyond::showNote(int count, const QRect& room, const Window& window) {
    QWidget* shownIn = m_note->parentWidget();
    const bool wasShown = !m_note->isHidden();
    if (count <= m_listed) {
        m_note->hide();
        // Only a note that was showing resets the window; otherwise its present size stays.
        if (wasShown) {
            shownIn->setMinimumSize(window.arranged);
            shownIn->resize(window.arranged);
        }
        return;
    }
    m_note->setText(m_noteFormat.arg(m_listed + 1).arg(count));
    m_note->setGeometry(room.left(), room.top(), room.width(),
                        m_note->heightForWidth(room.width()));
    m_note->show();
    TextRoom::growToHold(shownIn, window.rightMargin, window.bottomMargin, window.except);
    if (shownIn->isVisible())
        keepOnScreen(shownIn);
}
