// Draws the button pictures and the window icon into resources/. The pictures
// are committed; run tools/pictures.sh again after changing a drawing here.

#include "ui/PictureFiles.h"

#include <cstdio>
#include <functional>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

// Each picture is a function that paints with a QPainter in 32-unit coordinates, using these
// shared colours and a few helpers for the sheet, text lines, disc and grid. main pairs each
// button drawing with its role name; render paints it afresh at each size, and save writes the PNG
// under the path PictureFiles gives. The window icon takes the same path with its own list of
// sizes. Drawings set their own pen and brush before painting, since helpers leave theirs changed.
const QColor kOutline(0x2e, 0x34, 0x36);
const QColor kBlue(0x34, 0x65, 0xa4);
const QColor kNavy(0, 0, 128);
const QColor kPaper(0xff, 0xff, 0xff);
const QColor kCream(255, 251, 240);
const QColor kLightYellow(255, 255, 144);
const QColor kGreen(0x4e, 0x9a, 0x06);

using Drawing = std::function<void(QPainter&)>;

// Everything is drawn on a 32 × 32 grid and scaled to the size asked for.
QImage render(const Drawing& draw, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before anything is drawn on it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Dividing by 32.0 keeps the fraction: size 16 gives 0.5, where integer division would give 0.
    // Pen widths scale too, so a 1.5 outline becomes 0.75 pixels.
    painter.scale(size / 32.0, size / 32.0);
    draw(painter);
    return image;
}

void page(QPainter& p, const QRectF& r) {
    const qreal fold = 6;
    const QPointF corner(r.right() - fold, r.top() + fold);
    p.setPen(QPen(kOutline, 1.5));
    p.setBrush(kPaper);
    p.drawPolygon(QPolygonF{r.topLeft(),
                            {corner.x(), r.top()},
                            {r.right(), corner.y()},
                            r.bottomRight(),
                            r.bottomLeft()});
    p.drawPolyline(QPolygonF{{corner.x(), r.top()}, corner, {r.right(), corner.y()}});
}

void textLines(QPainter& p, qreal left, qreal top, const QList<qreal>& lengths, const QColor& c) {
    p.setPen(QPen(c, 2, Qt::SolidLine, Qt::FlatCap));
    for (int i = 0; i < lengths.size(); ++i)
        p.drawLine(QPointF(left, top + 4 * i), QPointF(left + lengths[i], top + 4 * i));
}

void disc(QPainter& p, const QColor& c) {
    p.setPen(QPen(c.darker(130), 1.5));
    p.setBrush(c);
    p.drawEllipse(QPointF(16, 16), 14, 14);
}

void openFile(QPainter& p) {
    p.setPen(QPen(QColor(0x8f, 0x59, 0x02), 1.5));
    p.setBrush(QColor(0xc1, 0x7d, 0x11));
    p.drawPolygon(QPolygonF{{2.5, 26.5}, {2.5, 6.5}, {11, 6.5}, {13, 9}, {26.5, 9}, {26.5, 26.5}});
    p.setBrush(QColor(0xed, 0xd4, 0x00).lighter(115));
    // Painted second so that the front covers the lower part of the back; the two share their
    // bottom corners.
    p.drawPolygon(QPolygonF{{2.5, 26.5}, {7, 14}, {30.5, 14}, {26.5, 26.5}});
}

void viewRaw(QPainter& p) {
    page(p, QRectF(5.5, 2.5, 21, 27));
    textLines(p, 9, 10, {14, 11, 14, 8, 12}, kOutline);
}

// Paints bands, then column lines, then the frame, so that no fill covers a line. Both rows and
// columns are divisors and must be above zero.
void gridIn(QPainter& p, const QRectF& r, int rows, int columns) {
    p.setPen(Qt::NoPen);
    const qreal rowHeight = r.height() / rows;
    for (int row = 0; row < rows; ++row) {
        // Row 0 is the header; below it odd rows are cream and even ones yellow, so four rows give
        // navy, cream, yellow, cream.
        const QColor fill = row == 0 ? kNavy : row % 2 == 0 ? kLightYellow : kCream;
        p.setBrush(fill);
        p.drawRect(QRectF(r.left(), r.top() + row * rowHeight, r.width(), rowHeight));
    }
    p.setPen(QPen(QColor(0x88, 0x8a, 0x85), 1));
    // Starts at 1 because the frame draws the outer edges, and the lines begin one row down to
    // leave the header whole.
    for (int c = 1; c < columns; ++c) {
        const qreal x = r.left() + r.width() * c / columns;
        p.drawLine(QPointF(x, r.top() + rowHeight), QPointF(x, r.bottom()));
    }
    p.setPen(QPen(kOutline, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

void describeType(QPainter& p) {
    gridIn(p, QRectF(2.5, 4.5, 22, 20), 4, 3);
    p.setPen(QPen(kGreen.darker(130), 1.5));
    p.setBrush(kGreen);
    // The badge comes after the grid, since it overlaps the grid's lower right corner.
    p.drawEllipse(QPointF(23, 23), 7.5, 7.5);
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(19, 23), QPointF(27, 23));
    p.drawLine(QPointF(23, 19), QPointF(23, 27));
}

void help(QPainter& p) {
    disc(p, kBlue);
    QPainterPath mark;
    mark.moveTo(11.5, 12.5);
    mark.cubicTo(11.5, 6.5, 21, 6.5, 21, 12);
    mark.cubicTo(21, 15.5, 16, 16, 16, 19.5);
    p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap));
    // drawPath also fills, so without this the hook would be filled with the brush left by disc.
    p.setBrush(Qt::NoBrush);
    p.drawPath(mark);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 24.5), 2.1, 2.1);
}

void about(QPainter& p) {
    disc(p, kBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 9.5), 2.3, 2.3);
    p.drawRoundedRect(QRectF(14, 13.5, 4, 12), 1.5, 1.5);
}

void saveChanges(QPainter& p) {
    p.setPen(QPen(kBlue.darker(150), 1.5));
    p.setBrush(kBlue);
    p.drawPolygon(QPolygonF{{3.5, 3.5}, {24.5, 3.5}, {28.5, 7.5}, {28.5, 28.5}, {3.5, 28.5}});
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd3, 0xd7, 0xcf));
    p.drawRect(QRectF(9, 3.5, 12, 8));
    p.setBrush(kBlue.darker(150));
    // The slot lies inside the pale rectangle just drawn and has to follow it.
    p.drawRect(QRectF(17, 5, 2.5, 5));
    p.setBrush(kPaper);
    p.drawRect(QRectF(7.5, 16.5, 17, 12));
    textLines(p, 10, 20, {12, 12}, QColor(0x88, 0x8a, 0x85));
}

void createList(QPainter& p) {
    for (int i = 0; i < 4; ++i) {
        // Row centres fall at 5, 12, 19 and 26; the marker and the box are both centred on y.
        const qreal y = 5 + 7 * i;
        p.setPen(Qt::NoPen);
        p.setBrush(kNavy);
        p.drawRect(QRectF(3, y - 2, 4, 4));
        p.setPen(QPen(kOutline, 1.2));
        p.setBrush(kPaper);
        p.drawRect(QRectF(10.5, y - 2.5, 18, 5));
    }
}

// The window icon: a sheet of delimited data seen as a banded grid.
void windowIcon(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x3a, 0x68));
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
    gridIn(p, QRectF(4.5, 5.5, 23, 21), 5, 3);
}

// Reports a failure and returns it instead of exiting, so the caller can go on. The folder must
// already exist, as QImage::save does not create it.
bool save(const QImage& image, const QString& path) {
    if (image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    // A QCoreApplication is enough for painting on a QImage as long as no drawing uses text, which
    // would need a QGuiApplication.
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s RESOURCES_DIR\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath also creates missing parents and accepts a folder that is already there.
    out.mkpath(QStringLiteral("pictures"));
    out.mkpath(QStringLiteral("icons"));
    const QList<QPair<QString, Drawing>> pictures{
        {QStringLiteral("open-file"), openFile},
        {QStringLiteral("view-raw"), viewRaw},
        {QStringLiteral("describe-type"), describeType},
        {QStringLiteral("help"), help},
        {QStringLiteral("about"), about},
        {QStringLiteral("save-changes"), saveChanges},
        {QStringLiteral("create-list"), createList},
    };
    bool ok = true;
    for (const auto& [role, draw] : pictures) {
        for (int size : PictureFiles::kButtonSizes)
            ok &= save(render(draw, size), out.filePath(PictureFiles::buttonPicture(role, size)));
    }
    for (int size : PictureFiles::kIconSizes)
        ok &= save(render(windowIcon, size), out.filePath(PictureFiles::windowIcon(size)));
    return ok ? 0 : 1;
}
