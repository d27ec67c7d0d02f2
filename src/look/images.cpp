// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "images.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <initializer_list>

namespace {

// The product picture is drawn in the splash window's own coordinates and scaled.
constexpr qreal kPictureWidth = 401;
constexpr qreal kPictureHeight = 249;
// The icon is drawn on a 64 x 64 grid and scaled to each size.
constexpr qreal kIconGrid = 64;

// These colours are shared: the red paints both the icon's hull and the ferry, and the navy both
// the drawn name and the dots of the folder button, so a change shows in several pictures.
const QColor kNavy(0x16, 0x32, 0x5c);
const QColor kHullRed(0xd0, 0x36, 0x2e);
const QColor kFolderYellow(0xf2, 0xc2, 0x3a);
const QColor kFolderEdge(0xa8, 0x7a, 0x12);

// A new QPixmap holds undefined pixels until it is filled, so the fill has to come before a
// painter opens on it.
QPixmap TransparentPixmap(QSize size) {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    return pm;
}

// Render hints belong to one painter, so each function that opens a QPainter calls this before it
// draws.
void SetSmooth(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

// A sheet of paper with a folded top-right corner, a coloured title band and, when there
// is room for them, a few grey text lines.
void DrawDocument(QPainter& p, const QRectF& r, const QColor& accent, bool withLines) {
    // Sizes here are fractions of r, so one routine serves the icon's 20 x 27 sheet (fold 6) and
    // the ferry's 25 x 32 ones (fold 7.5). Pen and brush are not restored; callers set their own
    // afterwards.
    const qreal fold = r.width() * 0.3;
    QPainterPath sheet;
    sheet.moveTo(r.topLeft());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.bottomRight());
    sheet.lineTo(r.bottomLeft());
    sheet.closeSubpath();
    p.setPen(QPen(QColor(0x55, 0x60, 0x70), r.width() / 18.0));
    p.setBrush(Qt::white);
    p.drawPath(sheet);

    // The flap fills the triangle inside the cut corner. It keeps the sheet's pen, so both
    // outlines match.
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    corner.closeSubpath();
    p.setBrush(QColor(0xd8, 0xdd, 0xe4));
    p.drawPath(corner);

    const qreal margin = r.width() * 0.15;
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawRect(QRectF(r.left() + margin, r.top() + fold + margin * 0.5, r.width() - 2 * margin,
                      r.height() * 0.14));
    if (!withLines) return;
    p.setPen(QPen(QColor(0xa0, 0xa8, 0xb4), r.height() / 28.0));
    // The lines start below the title band and stop a margin above the bottom edge. For a 25 x 32
    // sheet at y 132 they fall at 149.74, 153.9 and 158.06; the next, 162.22, is past the limit of
    // 160.25.
    for (qreal y = r.top() + fold + r.height() * 0.32; y < r.bottom() - margin;
         y += r.height() * 0.13)
        p.drawLine(QPointF(r.left() + margin, y), QPointF(r.right() - margin, y));
}

// A closed folder in the 16 x 16 grid of the small button pictures.
void DrawFolder(QPainter& p, const QRectF& r) {
    // The tab goes first because the body overlaps it: the tab reaches down to 0.3 of the height
    // and the body starts at 0.2, which hides the tab's lower edge. Pen width and corner radii are
    // fixed units and do not grow with r.
    QPainterPath tab;
    tab.addRoundedRect(QRectF(r.left(), r.top(), r.width() * 0.45, r.height() * 0.3), 1, 1);
    p.setPen(QPen(kFolderEdge, 1));
    p.setBrush(kFolderYellow.darker(110));
    p.drawPath(tab);
    p.setBrush(kFolderYellow);
    p.drawRoundedRect(QRectF(r.left(), r.top() + r.height() * 0.2, r.width(), r.height() * 0.8),
                      1.2, 1.2);
}

// Paints the icon in grid units after scaling the painter, so it expects a painter with no
// transform of its own and leaves it scaled.
void DrawIconGrid(QPainter& p, int size) {
    // At size 16 a grid unit is a quarter of a pixel, so the 2 unit wave would be half a pixel
    // thick. Sizes 16 and 22 leave out the wave and the text lines.
    const bool detailed = size >= 24;
    p.scale(size / kIconGrid, size / kIconGrid);

    QLinearGradient sky(0, 2, 0, 62);
    sky.setColorAt(0, QColor(0x9c, 0xd8, 0xff));
    sky.setColorAt(1, QColor(0x3a, 0x8c, 0xd6));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

    // Water: the lower part of the rounded square, with one light wave.
    QPainterPath water;
    // Intersecting with the same rounded square keeps the water inside the icon's lower corners; a
    // plain rectangle would fill them.
    water.addRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    QPainterPath below;
    below.addRect(QRectF(0, 46, kIconGrid, 18));
    p.setBrush(QColor(0x17, 0x55, 0x96));
    p.drawPath(water.intersected(below));
    if (detailed) {
        p.setPen(QPen(QColor(255, 255, 255, 170), 2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        QPainterPath wave;
        wave.moveTo(10, 54);
        wave.cubicTo(16, 51, 20, 57, 26, 54);
        wave.cubicTo(32, 51, 36, 57, 42, 54);
        wave.cubicTo(48, 51, 52, 57, 56, 54);
        p.drawPath(wave);
    }

    // The sheet ends at y 36 and the hull begins at 35, so the hull must be drawn after it to
    // cover its foot.
    DrawDocument(p, QRectF(21, 9, 20, 27), QColor(0x2d, 0x7d, 0xd2), detailed);

    QPolygonF hull;
    hull << QPointF(7, 35) << QPointF(57, 35) << QPointF(49, 49) << QPointF(15, 49);
    p.setPen(QPen(kHullRed.darker(150), 1.5));
    p.setBrush(kHullRed);
    p.drawPolygon(hull);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // At y 42 the sloping hull is exactly 11 to 53 wide, so a stripe of this width stays within
    // it; moved lower, it would stick out.
    p.drawRect(QRectF(11, 39, 42, 3));
}

void DrawSky(QPainter& p) {
    QLinearGradient sky(0, 0, 0, 150);
    sky.setColorAt(0, QColor(0x8e, 0xc8, 0xf2));
    sky.setColorAt(1, QColor(0xea, 0xf6, 0xff));
    p.fillRect(QRectF(0, 0, kPictureWidth, 150), sky);

    // The last stop has the same colour with alpha 0 at the ellipse's own radius, so the sun fades
    // out without a visible rim.
    QRadialGradient sun(QPointF(364, 36), 30);
    sun.setColorAt(0, QColor(0xff, 0xf6, 0xc8));
    sun.setColorAt(0.6, QColor(0xff, 0xe8, 0x8a));
    sun.setColorAt(1, QColor(0xff, 0xe8, 0x8a, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(364, 36), 30, 30);

    p.setBrush(QColor(255, 255, 255, 220));
    for (const QRectF& puff :
         {QRectF(18, 74, 46, 18), QRectF(40, 66, 38, 24), QRectF(62, 76, 40, 16),
          QRectF(300, 112, 40, 12), QRectF(318, 106, 30, 16)})
        p.drawEllipse(puff);
}

void DrawShore(QPainter& p) {
    // The second moveTo starts a separate hill on the right in the same path. Both stand on y 150,
    // and the sea, drawn later from 148, covers their feet.
    QPainterPath hills;
    hills.moveTo(0, 150);
    hills.lineTo(0, 128);
    hills.cubicTo(30, 112, 60, 118, 84, 130);
    hills.cubicTo(100, 138, 120, 140, 140, 150);
    hills.closeSubpath();
    hills.moveTo(330, 150);
    hills.cubicTo(350, 136, 380, 134, 401, 140);
    hills.lineTo(401, 150);
    hills.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x86, 0xa9, 0x9c));
    p.drawPath(hills);
}

void DrawSea(QPainter& p) {
    QLinearGradient sea(0, 148, 0, 218);
    sea.setColorAt(0, QColor(0x4b, 0x9a, 0xd8));
    sea.setColorAt(1, QColor(0x1d, 0x5a, 0x96));
    p.fillRect(QRectF(0, 148, kPictureWidth, 70), sea);

    p.setPen(QPen(QColor(255, 255, 255, 120), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (const QPointF& at :
         {QPointF(20, 160), QPointF(60, 182), QPointF(24, 204), QPointF(350, 170),
          QPointF(372, 200), QPointF(92, 208), QPointF(300, 210)}) {
        // Control points are offsets from the start, so every wave has the same shape and is 32
        // units wide. The one at x 372 would end at 404 and is cut off by the picture's edge.
        QPainterPath wave;
        wave.moveTo(at);
        wave.cubicTo(at + QPointF(6, -4), at + QPointF(10, 4), at + QPointF(16, 0));
        wave.cubicTo(at + QPointF(22, -4), at + QPointF(26, 4), at + QPointF(32, 0));
        p.drawPath(wave);
    }
}

// The ferry: hull, cabin with bridge and funnel, and a deck load of files and a folder.
void DrawFerry(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x12, 0x3c, 0x66, 140));
    // A translucent shadow on the water. The hull, drawn next, ends at y 196, so only the part
    // down to 202 shows below it.
    p.drawEllipse(QRectF(118, 188, 222, 14));

    QPolygonF hull;
    hull << QPointF(108, 164) << QPointF(342, 164) << QPointF(326, 196) << QPointF(128, 196);
    p.setPen(QPen(QColor(0x0e, 0x1c, 0x30), 1.2));
    p.setBrush(QColor(0x21, 0x32, 0x4f));
    p.drawPolygon(hull);
    p.setPen(Qt::NoPen);
    p.setBrush(kHullRed);
    p.drawPolygon(QPolygonF() << QPointF(108, 164) << QPointF(342, 164) << QPointF(338, 172)
                              << QPointF(112, 172));
    p.setBrush(QColor(0xff, 0xff, 0xff, 200));
    // Nine portholes, from x 140 to 316.
    for (qreal x = 140; x < 320; x += 22) p.drawEllipse(QPointF(x, 182), 2.6, 2.6);

    // Bow wave at the front (left) of the ferry.
    p.setPen(QPen(QColor(255, 255, 255, 200), 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath bow;
    bow.moveTo(96, 196);
    bow.cubicTo(104, 190, 114, 192, 124, 196);
    p.drawPath(bow);

    p.setPen(QPen(QColor(0x6a, 0x74, 0x80), 1));
    p.setBrush(Qt::white);
    // The blocks stack by their edges: the cabin ends on the deck at 164, the bridge on the cabin
    // at 132 and the funnel on the bridge at 118. Moving one means moving those above it.
    p.drawRect(QRectF(270, 132, 52, 32));
    p.drawRect(QRectF(280, 118, 34, 14));
    p.setBrush(QColor(0x5f, 0xa8, 0xe8));
    for (qreal x = 275; x < 318; x += 10) p.drawRect(QRectF(x, 140, 6, 6));
    p.drawRect(QRectF(284, 121, 26, 6));
    p.setBrush(QColor(0x30, 0x30, 0x38));
    p.drawRect(QRectF(291, 101, 13, 17));
    p.setPen(Qt::NoPen);
    p.setBrush(kHullRed);
    p.drawRect(QRectF(291, 106, 13, 5));

    const QColor accents[] = {QColor(0x2d, 0x7d, 0xd2), QColor(0x3c, 0xa0, 0x4a),
                              QColor(0xe3, 0x8b, 0x1d), QColor(0x8e, 0x4b, 0xc2)};
    // The lower row stands on the deck (132 + 32 = 164) and ends at x 256, short of the cabin at
    // 270. The count has to match the accents array.
    for (int i = 0; i < 4; ++i)
        DrawDocument(p, QRectF(132 + i * 33, 132, 25, 32), accents[i], true);
    // The upper row rests on the lower one (103 + 29 = 132), shifted to straddle its gaps, and
    // takes the accents from the end so that stacked sheets differ in colour.
    for (int i = 0; i < 2; ++i)
        DrawDocument(p, QRectF(148 + i * 33, 103, 23, 29), accents[3 - i], true);
    DrawFolder(p, QRectF(214, 110, 34, 22));
}

// The quay in the foreground: light planks, a bollard and the ferry's mooring rope.
void DrawQuay(QPainter& p) {
    p.fillRect(QRectF(0, 218, kPictureWidth, 31), QColor(0xee, 0xe2, 0xbf));
    p.setPen(QPen(QColor(0xb5, 0x9f, 0x6a), 2));
    p.drawLine(QPointF(0, 219), QPointF(kPictureWidth, 219));
    p.setPen(QPen(QColor(0xdc, 0xcc, 0xa0), 1));
    // The plank seams begin at x 136, to the right of the version label's area, which ends at 121.
    for (qreal x = 136; x < kPictureWidth; x += 44) p.drawLine(QPointF(x, 221), QPointF(x, 249));

    p.setPen(QPen(QColor(0x8a, 0x6d, 0x3c), 1.6));
    p.setBrush(Qt::NoBrush);
    QPainterPath rope;
    // The rope runs from the ferry's stern to a point inside the bollard, which is drawn
    // afterwards and hides the rope's end.
    rope.moveTo(336, 170);
    rope.cubicTo(352, 196, 362, 206, 372, 224);
    p.drawPath(rope);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3a, 0x3a, 0x42));
    p.drawRoundedRect(QRectF(365, 222, 14, 16), 3, 3);
    p.drawRoundedRect(QRectF(362, 220, 20, 5), 2, 2);
}

void DrawName(QPainter& p) {
    QFont font = SerifFont(12);
    // The pixel size replaces the point size passed above. It counts in picture units, so the name
    // scales with the picture and does not depend on the screen's resolution.
    font.setPixelSize(46);
    font.setBold(true);
    font.setItalic(true);
    p.setFont(font);
    const QRectF area(0, 6, kPictureWidth, 60);
    // The light copy goes first, slightly offset, so that it lies behind the navy text and sets it
    // off from the sky.
    p.setPen(QColor(255, 255, 255, 200));
    p.drawText(area.translated(1.5, 1.5), Qt::AlignCenter, "Ferrymax");
    p.setPen(kNavy);
    p.drawText(area, Qt::AlignCenter, "Ferrymax");
}

}  // namespace

QFont SerifFont(qreal pointSize) {
    QFont font;
    // Times New Roman where it is installed, otherwise the closest serif faces of a Linux
    // desktop; the condensed face keeps the slogan inside its label.
    font.setFamilies({"Times New Roman", "Liberation Serif", "Tinos", "Nimbus Roman",
                      "DejaVu Serif Condensed", "DejaVu Serif"});
    // The hint guides Qt's choice of a substitute when none of the listed families is installed.
    font.setStyleHint(QFont::Serif);
    font.setPointSizeF(pointSize);
    return font;
}

QIcon FerrymaxIcon() {
    QIcon icon;
    // Each size is painted anew instead of being scaled from one picture, which lets DrawIconGrid
    // drop detail in the small ones.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QPixmap pm = TransparentPixmap(QSize(size, size));
        QPainter p(&pm);
        SetSmooth(p);
        DrawIconGrid(p, size);
        // The painter must be finished before the pixmap is handed over, since QPixmap shares its
        // data and should not be copied while being painted on.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

QPixmap FolderPickPixmap() {
    QPixmap pm = TransparentPixmap(QSize(16, 16));
    QPainter p(&pm);
    SetSmooth(p);
    DrawFolder(p, QRectF(1.5, 2.5, 13, 11));
    // Three dots: "choose ...", as on a browse button.
    p.setPen(Qt::NoPen);
    p.setBrush(kNavy);
    // Gives dots at x 4.5, 8 and 11.5, centred in the 16 pixel width.
    for (qreal x = 4.5; x < 13; x += 3.5) p.drawEllipse(QPointF(x, 9.5), 1.1, 1.1);
    return pm;
}

QPixmap FolderOpenPixmap() {
    QPixmap pm = TransparentPixmap(QSize(16, 16));
    QPainter p(&pm);
    SetSmooth(p);
    DrawFolder(p, QRectF(0.5, 3.5, 12, 10));
    // The front flap tilted open.
    QPolygonF flap;
    // The flap shares the folder's bottom edge, 0.5 to 12.5, and leans right to 15.5 at the top,
    // covering most of the body.
    flap << QPointF(3, 7.5) << QPointF(15.5, 7.5) << QPointF(12.5, 13.5) << QPointF(0.5, 13.5);
    p.setPen(QPen(kFolderEdge, 1));
    p.setBrush(kFolderYellow.lighter(115));
    p.drawPolygon(flap);
    // An arrow leaving the folder: "open it in the file manager".
    p.setPen(QPen(QColor(0x1f, 0x7a, 0x2e), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The shaft and both 3.5 unit strokes of the head meet at (14, 0.8); the round caps close the
    // joint between the separate lines.
    p.drawLine(QPointF(8.5, 6), QPointF(14, 0.8));
    p.drawLine(QPointF(10.5, 0.8), QPointF(14, 0.8));
    p.drawLine(QPointF(14, 0.8), QPointF(14, 4.3));
    return pm;
}

QPixmap ProductPicture(QSize size, ProductName name) {
    QPixmap pm(size);
    pm.fill(Qt::white);
    QPainter p(&pm);
    SetSmooth(p);
    // The divisors are qreal, so a smaller size gives a fraction and not 0. Width and height scale
    // separately: a size of other proportions than 401 x 249 stretches the picture.
    p.scale(size.width() / kPictureWidth, size.height() / kPictureHeight);
    // Painted from back to front: the sea covers the feet of the hills, the ferry floats over the
    // sea, and the quay's rope has to cross the finished hull.
    DrawSky(p);
    DrawShore(p);
    DrawSea(p);
    DrawFerry(p);
    DrawQuay(p);
    if (name == ProductName::Drawn) DrawName(p);
    return pm;
}
