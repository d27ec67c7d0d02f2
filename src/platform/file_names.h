// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// File names as the file system holds them (bytes) and as the program handles them
// (QString). Names are UTF-8 on this platform, but nothing stops a file system from
// holding other bytes (names unpacked from old archives, written by other systems). Qt's
// own conversion turns such bytes into U+FFFD and cannot give them back, so a file with
// such a name could be listed but never opened again. These two functions round-trip
// every byte string instead:
// - valid UTF-8 decodes exactly as Qt decodes it;
// - every byte of an invalid sequence becomes one character U+EF80..U+EFFF (the byte
//   plus U+EF00, a private-use range), and a character of that range that the name
//   genuinely holds is escaped the same way, byte by byte, so decoding is unambiguous;
// - encoding writes those characters back as their single bytes and everything else as
//   UTF-8.

#include <QByteArray>
#include <QString>

namespace platform {

QString DecodeFileName(const QByteArray& bytes);
QByteArray EncodeFileName(const QString& name);

}  // namespace platform
