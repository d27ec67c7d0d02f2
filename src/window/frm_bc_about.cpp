// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The About command of the main window.

#include "frm_bc.h"

#include "window/frm_new_about.h"

// Out of the top-most layer while the About window is open, so that it is never hidden
// behind an always-on-top main window; back in it afterwards when OnTop asks for it.
void FrmBC::ShowAbout() {
    ontopf(2);
    FrmNewAbout::ShowAbout(this, context_.VersionText);
    ontopf(0);
}
