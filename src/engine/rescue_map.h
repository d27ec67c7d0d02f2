// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

// The state of each byte of a copied file, kept in the mapfile format of GNU ddrescue so
// that ddrescuelog can read it and ddrescue can carry on from it: heading comments, the
// current-position line, then one line per area (position, size, status). The areas are
// contiguous, ordered, and cover the file from 0 to its size exactly.
class RescueMap {
  public:
    // The status characters of ddrescue. This program writes '?', '+' and '-'; the other
    // two come from ddrescue's own maps and count as failed areas.
    enum class Status : char {
        NonTried = '?',
        NonTrimmed = '*',
        NonScraped = '/',
        Bad = '-',  // unreadable: the target holds zeros (or unconfirmed data) there
        Copied = '+',
    };

    struct Area {
        qint64 position = 0;
        qint64 size = 0;
        Status status = Status::NonTried;
        qint64 end() const { return position + size; }
        bool operator==(const Area&) const = default;
    };

    // A map of a file of the given size with nothing tried yet.
    explicit RescueMap(qint64 fileSize = 0);

    qint64 FileSize() const { return fileSize_; }
    const std::vector<Area>& Areas() const { return areas_; }

    // Give an area a status; the part outside the file is ignored. Neighbours of the same
    // status become one area.
    void MarkCopied(qint64 position, qint64 size) { Mark(position, size, Status::Copied); }
    void MarkBad(qint64 position, qint64 size) { Mark(position, size, Status::Bad); }
    void Mark(qint64 position, qint64 size, Status status);

    // The failed areas ('-', and ddrescue's '*' and '/'), in order.
    QList<Area> BadAreas() const;
    // Every area not copied yet: the failed ones and those never tried.
    QList<Area> UnfinishedAreas() const;
    qint64 BadBytes() const;
    // Blocks of blockSize (counted from the file's start) that hold at least one failed
    // byte, each counted once: what `ddrescuelog -l- -b blockSize` lists.
    qint64 BadBlocks(qint64 blockSize) const;
    // Every byte is copied: the file needs no map.
    bool IsComplete() const;
    // Where the first area never tried starts; the file's size when every area was tried.
    qint64 FirstUntried() const;

    bool operator==(const RescueMap&) const = default;

    // The mapfile text. commandLine is what the heading names as the command that made
    // the map: the program and the files it copies.
    QByteArray ToText(const QStringList& commandLine) const;
    // Writes the map whole and safely (the old map stays on any failure); never writes
    // through a symbolic link. False when it was not written.
    bool Save(const QString& path, const QStringList& commandLine) const;

  private:
    qint64 fileSize_ = 0;
    std::vector<Area> areas_;
};

// Why a map file was not taken.
enum class MapProblem {
    None,
    Missing,     // there is no map file
    Unreadable,  // it cannot be opened or read (a link, a pipe, a folder, an I/O error)
    TooLarge,
    NotAMap,      // no valid current-position line: not a ddrescue map
    BadNumber,    // a position or size is not a non-negative integer, or too large
    BadStatus,    // an unknown status character
    EmptyArea,    // an area of size 0
    Unordered,    // an area starts before the one above it
    Overlapping,  // an area starts inside the one above it
    Gap,          // an area starts after the end of the one above it
    OtherSize,    // the areas do not cover exactly the file's size
};

struct MapReadResult {
    RescueMap map;  // only meaningful when problem is None
    MapProblem problem = MapProblem::None;
    int line = 0;         // the 1-based line at fault, 0 when no line is to blame
    qint64 extent = 0;    // for OtherSize: where the areas end
    qint64 fileSize = 0;  // the size the map had to describe
    bool ok() const { return problem == MapProblem::None; }
    // Why the map is ignored, in the words of the report: "области перекрываются (строка 5)".
    QString Reason() const;
};

// Reads a map's text and checks it against the size of the file it must describe.
MapReadResult ParseRescueMap(const QByteArray& text, qint64 fileSize);
// Reads and checks a map file. Only a regular file that is not a link is read.
MapReadResult LoadRescueMap(const QString& path, qint64 fileSize);
