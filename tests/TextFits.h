#pragma once

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QStyleOptionButton>
#include <QWidget>

// Whether every label and button of a window has the room its text needs in the
// font it is shown in. Call it on a window that has been shown or polished.
namespace TextFits {

// The text as drawn: the accelerator marks taken out.
inline QString shownText(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    out.remove(u'&');
    out.replace(u'\x01', u'&');
    return out;
}

// What a label's text needs, measured from the font: its one line, or the lines
// it wraps into at its width.
inline QSize labelNeeds(const QLabel& label) {
    const QFontMetrics metrics = label.fontMetrics();
    const QString text = shownText(label.text());
    const int inner = label.contentsRect().width() - 2 * label.margin();
    const int flags = label.wordWrap() ? Qt::TextWordWrap : 0;
    return metrics
        .boundingRect(QRect(0, 0, label.wordWrap() ? inner : 1 << 20, 1 << 20), flags, text)
        .size();
}

inline QSize labelHas(const QLabel& label) {
    return label.contentsRect().size() - QSize(2 * label.margin(), 2 * label.margin());
}

// What a push button needs: its text and icon, with the style's margins around them.
inline QSize buttonNeeds(const QAbstractButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    const QFontMetrics metrics = button.fontMetrics();
    QSize contents(metrics.horizontalAdvance(shownText(button.text())), metrics.height());
    if (!button.icon().isNull())
        contents = QSize(contents.width() + option.iconSize.width() + 4,
                         std::max(contents.height(), option.iconSize.height()));
    return button.style()->sizeFromContents(QStyle::CT_PushButton, &option, contents, &button);
}

inline QString describe(const QWidget& widget, const QString& text, QSize needs, QSize has) {
    QString shown = text.left(40).simplified();
    if (text.size() > 40)
        shown += QStringLiteral("...");
    return QStringLiteral("%1 needs %2 x %3, has %4 x %5 (\"%6\")")
        .arg(widget.objectName())
        .arg(needs.width())
        .arg(needs.height())
        .arg(has.width())
        .arg(has.height())
        .arg(shown);
}

// One line for each label or button of window that is cut: narrower or lower
// than its text needs, or reaching out of the window.
inline QStringList clipped(QWidget& window) {
    window.ensurePolished();
    QStringList out;
    const QRect area = window.rect();
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&window) || label->text().isEmpty())
            continue;
        const QSize needs = labelNeeds(*label), has = labelHas(*label);
        const QRect inWindow(label->mapTo(&window, QPoint(0, 0)), label->size());
        // A label in a scroll area is whole where it scrolls to.
        const QWidget* viewport = label->parentWidget();
        const bool scrolls =
            viewport && qobject_cast<const QScrollArea*>(viewport->parentWidget());
        if (needs.width() > has.width() || needs.height() > has.height() ||
            (!scrolls && !area.contains(inWindow)))
            out << describe(*label, label->text(), needs, has);
    }
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (!button->isVisibleTo(&window))
            continue;
        const QSize needs = buttonNeeds(*button);
        const QRect inWindow(button->mapTo(&window, QPoint(0, 0)), button->size());
        // The style pads a button's height beyond what its text needs: only the
        // text's own height is checked against it.
        const int textHeight =
            std::max(button->fontMetrics().height(), button->iconSize().height());
        if (needs.width() > button->width() || textHeight > button->height() ||
            !area.contains(inWindow))
            out << describe(*button, button->text(), needs, button->size());
    }
    return out;
}

} // namespace TextFits
