// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the tests of the passes over a copied file share: files on the fault file system,
// the handles a copy opens, and a host that records the pacing and can press Stop.

#include "engine/file_pass.h"
#include "engine/rescue_map.h"
#include "mounts.h"
#include "platform/file_api.h"
#include "test_env.h"

#include <QFile>
#include <QList>
#include <QStringList>
#include <QtTest>
#include <functional>
#include <memory>

using Area = RescueMap::Area;
using Areas = QList<Area>;

// Records every call; onBlock and onRefresh (given the call's 1-based number) answer false
// to press Stop.
class ScriptedPassHost : public PassHost {
  public:
    int blocks = 0;
    qint64 bytes = 0;
    int refreshes = 0;
    std::function<bool(int)> onBlock;
    std::function<bool(int)> onRefresh;

    bool BlockDone(qint32 count) override {
        ++blocks;
        bytes += count;
        return !onBlock || onBlock(blocks);
    }
    bool RefreshPoint() override {
        ++refreshes;
        return !onRefresh || onRefresh(refreshes);
    }
};

// A private folder tree with up to two fault file systems: "source" shows the folder
// "backing" at "mnt", "target" shows "target-backing" at "target-mnt".
struct PassRig {
    TestEnv env;
    QString backing = env.makeFolder("backing");
    QString mnt = env.makeFolder("mnt");
    QString targetBacking = env.makeFolder("target-backing");
    QString targetMnt = env.makeFolder("target-mnt");
    QString local = env.makeFolder("local");
    std::unique_ptr<FaultFsMount> mount;
    std::unique_ptr<FaultFsMount> targetMount;
    platform::Handle source;
    platform::Handle target;

    ~PassRig() {
        platform::CloseFile(source);
        platform::CloseFile(target);
        targetMount.reset();
        mount.reset();
    }

    // Mounts the source's file system with the faults; "" when it worked, else why not.
    QString Mount(const QStringList& faults) {
        mount = std::make_unique<FaultFsMount>(backing, mnt, faults);
        return mount->mounted() ? QString() : mount->error();
    }
    QString MountTarget(const QStringList& faults) {
        targetMount = std::make_unique<FaultFsMount>(targetBacking, targetMnt, faults);
        return targetMount->mounted() ? QString() : targetMount->error();
    }

    // Opens the two files as a copy does: the source for reading, the target for reading
    // and writing, neither shared.
    void Open(const QString& sourcePath, const QString& targetPath) {
        using namespace platform;
        OpenResult in =
            OpenFile(sourcePath, Access::Read, Sharing::Exclusive, Disposition::OpenExisting);
        QCOMPARE(in.error, kErrNone);
        source = in.handle;
        OpenResult out = OpenFile(targetPath, Access::ReadWrite, Sharing::Exclusive,
                                  Disposition::OpenExisting, Links::Refuse);
        QCOMPARE(out.error, kErrNone);
        target = out.handle;
    }
};

inline QStringList Faults(const QString& option, const QStringList& ranges) {
    QStringList faults;
    for (const QString& range : ranges) faults << option + range;
    return faults;
}

// The byte ranges "FIRST-LAST" as areas of the given status.
inline Areas RangesAsAreas(const QStringList& ranges) {
    Areas areas;
    for (const QString& range : ranges) {
        const qint64 first = range.section('-', 0, 0).toLongLong();
        const qint64 last = range.section('-', 1, 1).toLongLong();
        areas << Area{first, last - first + 1, RescueMap::Status::Bad};
    }
    return areas;
}

// The map a copy leaves when every block touching one of the ranges could not be read.
inline RescueMap MapOfFailedBlocks(qint64 size, qint32 blockSize, const Areas& failed) {
    RescueMap map(size);
    map.MarkCopied(0, size);
    for (const Area& area : failed) {
        const qint64 first = area.position / blockSize * blockSize;
        const qint64 end = CellEnd(area.end() - 1, blockSize, size);
        map.MarkBad(first, end - first);
    }
    return map;
}

// The data with zeros in the given areas, as the target holds it after such a copy.
inline QByteArray ZeroedIn(QByteArray data, const Areas& areas) {
    for (const Area& area : areas) {
        data.replace(area.position, area.size, QByteArray(area.size, '\0'));
    }
    return data;
}
