// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QtGlobal>

// The user's options in memory, named as their settings keys. They start false (0)
// and are filled by LoadSettings.
struct Options {
    bool GameInvitations = false;  // "Game": anything but exactly "no"
    bool ToTray = false;
    bool Autostart = false;
    bool OnTop = false;
    bool Autoclose = false;
    qint16 DA = 0;  // default action for an existing target: 0 ask, 2 rewrite, 3 resume, 4 skip
    bool Hidden = false;
    bool LockDock = false;
    bool DEE = false;     // don't ignore read errors
    bool Verify = false;  // read each finished copy back and compare it with the source
};

// Default-action numbers (the positions of the items in the "Default action" menu).
enum DefaultAction : qint16 {
    kActionAsk = 0,
    kActionRewrite = 2,
    kActionResume = 3,
    kActionSkip = 4,
    // The console program's update mode, never a setting: a target with the source's size
    // and modification time is left as it is and counts as copied, any other target is
    // copied anew, and a partial file is resumed (copied anew when the resume is refused).
    kActionUpdate = 5
};
