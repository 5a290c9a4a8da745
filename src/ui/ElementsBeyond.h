#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QLabel;
class QSpinBox;
class QWidget;

// The elements of a type past those the describer lists in boxes. A type of more
// fields than boxes (from a sample file, a guess, or as it was saved) keeps the
// captions it came with for them: the count box reaches its count, and a note
// under the boxes says which elements are not listed. A type of no more fields
// than boxes is described as ever: the count box stops at the listed.
class ElementsBeyond {
public:
    // noteFormat takes the first element not listed (%1) and the count (%2).
    ElementsBeyond(QSpinBox* count, QLabel* note, int listed, QString noteFormat);

    // A description of count elements with captions (element 1 first) is shown:
    // the captions past the listed ones are kept, and the count box goes up to
    // count, or back to the listed when count is no more.
    void take(int count, const QStringList& captions);
    // The kept captions of elements listed + 1 to count, empty where none was.
    QStringList captions(int count) const;
    // How the note's window is sized: as arranged without the note; with it,
    // grown to hold it and its other children (but except) with the margins.
    struct Window {
        QSize arranged;
        int rightMargin;
        int bottomMargin;
        const QWidget* except;
    };
    // Shows the note for elements laid out up to count at the left, top and
    // width of room, its window grown to hold it; or hides it, its window back
    // as arranged.
    void showNote(int count, const QRect& room, const Window& window);

private:
    QSpinBox* m_count;
    QLabel* m_note;
    int m_listed;
    QString m_noteFormat;
    QStringList m_captions; // elements listed + 1 on
};
