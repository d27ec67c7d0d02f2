// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The waiting game: the invitation every ten seconds of a long operation, the match on the
// field and its side panel.

#include "window/football_field.h"
#include "window/frm_bc.h"
#include "window/game_panels.h"

#include <QFrame>
#include <QTimer>

void FrmBC::BindGame() {
    field_ = new FootballField(picSoc);
    panels_ = new GamePanels(Picture1, Picture2);
    connect(field_, &FootballField::matchChanged, panels_,
            [this] { panels_->ShowMatch(field_->match().view()); });
    connect(Timer98, &QTimer::timeout, this, &FrmBC::Timer98Tick);
    connect(panels_, &GamePanels::acceptClicked, this, &FrmBC::StartGame);
    connect(panels_, &GamePanels::newGameClicked, this, &FrmBC::StartGame);
    connect(panels_, &GamePanels::declineClicked, this, &FrmBC::DeclineGame);
    connect(panels_, &GamePanels::closeClicked, this,
            [this] { field_->Play([](FootballMatch& match) { match.CloseGame(); }); });
    connect(panels_, &GamePanels::resultClicked, this,
            [this] { field_->Play([](FootballMatch& match) { match.ClearResult(); }); });
}

void FrmBC::Timer98Tick() {
    // The invitation waits for its answer; it never comes over a match being played.
    if (picSoc->isHidden() && Picture2->isHidden()) Picture2->show();
}

void FrmBC::StartGame() {
    Timer98->stop();
    field_->Play([](FootballMatch& match) { match.NewMatch(); });
    Picture2->hide();
}

void FrmBC::DeclineGame() {
    Picture2->hide();
    Timer98->stop();
}
