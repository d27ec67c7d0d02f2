// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// fm_draw_icons FOLDER: draws the program's icon, with the picture code of its windows, at
// each size it is drawn for, into FOLDER/hicolor/<size>x<size>/apps/ferrymax.png (the
// layout of the icon theme), at build time. Runs on the offscreen platform.

#include "look/images.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>

#include <cstdio>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER ICON-NAME\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    const QIcon icon = FerrymaxIcon();
    for (const QSize& size : icon.availableSizes()) {
        const QString apps =
            QString("%1/hicolor/%2x%3/apps").arg(folder).arg(size.width()).arg(size.height());
        if (!QDir().mkpath(apps) || !icon.pixmap(size).save(apps + "/" + name + ".png", "PNG")) {
            std::fprintf(stderr, "cannot write the %dx%d icon into %s\n", size.width(),
                         size.height(), qPrintable(apps));
            return 1;
        }
    }
    return 0;
}
