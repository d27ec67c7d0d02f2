// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/copy_state.h"

#include <QLocale>
#include <QString>

// The time the rest of a file takes at the measured speed (KB/s), as h:mm:ss; "-:--:--"
// while no speed has been measured.
QString TimeLeftText(double bytesLeft, Fixed4 speed);

// The progress line of the file being copied: its status text (the file name, or the
// resume or rewrite text with it), the per cent done, the speed in KB/s as the window's
// status line writes it, and the time left. At most width characters: a long name loses
// its beginning, so that the end of the name and the figures stay in sight.
QString ProgressLineText(const CopyState& state, const QLocale& locale, int width);
