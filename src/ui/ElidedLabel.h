#pragma once

#include <QLabel>

// A one-line label that takes the room its layout gives it and shows as much
// of its text as fits there, ending in an ellipsis when cut; the whole text is
// then its tooltip.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    void setFullText(const QString& text);
    const QString& fullText() const { return m_fullText; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString m_fullText;
};
