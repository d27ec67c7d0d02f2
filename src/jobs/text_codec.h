// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

// Text of the program's own files (the pending-job store, "top.fmd", directive files) is
// written as UTF-8. Files written by the Windows edition hold code page 1251 instead; a
// byte sequence that is not valid UTF-8 cannot be meant as UTF-8, so it is read as 1251.
//
// Byte exact in both cases: a leading byte-order mark comes back as U+FEFF, and every
// 1251 byte, the one unassigned code 0x98 included, gives one character.
QString DecodeUtf8Or1251(const QByteArray& bytes);

// The 1251 reading alone: bytes below 0x80 are ASCII, the upper half goes through the
// code page's table.
QString Decode1251(const QByteArray& bytes);
