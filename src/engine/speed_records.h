// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/settings_store.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <array>

// One row of the Top 5 table: a file name (without folder) and its peak speed in KB/s.
struct TopRow {
    QString name;
    qint32 speed = 0;
    bool operator==(const TopRow&) const = default;
};

// Five rows, row 0 the fastest.
inline constexpr int kTopRows = 5;
using TopTable = std::array<TopRow, kTopRows>;

// The rows shown until real copies replace them.
TopTable DefaultTopTable();

// "top.fmd" byte for byte: the five names, each an unsigned 16-bit little-endian byte
// count and that many bytes of UTF-8, then the five speeds as signed 32-bit
// little-endian numbers. A name longer than the count can say is cut at the last whole
// character that fits.
QByteArray EncodeTopFile(const TopTable& table);
// The table a file holds. Reading stops quietly where the file ends: a field the file
// does not hold completely, and every field after it, stays empty (name "", speed 0).
// Names that are not valid UTF-8 are read as code page 1251.
TopTable DecodeTopFile(const QByteArray& bytes);

// The check text stored beside the top speed: "01" followed by the digits of a random
// factor (1 to kCheckFactorBound) times the speed's remainder modulo kCheckModulus.
inline constexpr qint32 kCheckFactorBound = 999;
inline constexpr qint32 kCheckModulus = 9973;
QString TopSpeedCheckText(qint32 speed, qint32 factor);

// The two speed records of the program run: the all-time top speed (settings "Top1",
// "Top2", "Top3") and the Top 5 table of the fastest completely copied files ("top.fmd").
class SpeedRecords {
  public:
    SpeedRecords(SettingsStore settings, QString topFilePath);

    // Top speed: the number at the start of "Top2", rounded; 0 when there is none.
    void LoadTopSpeed();
    // Raises the record: remembers speed and writes "Top1" = name, "Top2" = speed,
    // "Top3" = a check text, in this order.
    void SaveTopSpeed(const QString& name, qint32 speed);
    qint32 TopSpeed() const { return topSpeed_; }

    // Reads "top.fmd", creating it empty when it is missing. A table whose row 0 has
    // speed 0, or any failure, gives the default rows; they are not written back.
    void LoadTopFiles();
    // Whether a completely copied file with this peak speed enters the table.
    bool OffersTopFile(qint32 peakSpeed) const { return peakSpeed > table_[kTopRows - 1].speed; }
    // Puts the file in front of the first row with a lower speed (rows of an equal speed
    // stay in front of it), lets the last row drop out and saves the table.
    void RecordTopFile(const QString& name, qint32 speed);
    // Writes the table into a temporary file that then replaces "top.fmd", so a failure
    // leaves the old file whole. Returns whether the file was replaced; the table in
    // memory stays as it is either way.
    bool SaveTopFiles() const;

    const TopTable& Table() const { return table_; }
    const QString& TopFilePath() const { return topFilePath_; }

  private:
    SettingsStore settings_;
    QString topFilePath_;
    qint32 topSpeed_ = 0;
    TopTable table_ = DefaultTopTable();
};
