// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "game/football_match.h"

#include <QList>
#include <memory>

// Uniform draws taken from a script in order; 0 once the script is used up. The script
// lives as long as any copy of the source.
struct ScriptedUniform {
    std::shared_ptr<QList<double>> script = std::make_shared<QList<double>>();

    FootballMatch::Uniform Source() const {
        return [script = script] { return script->isEmpty() ? 0.0 : script->takeFirst(); };
    }
    void Add(const QList<double>& values) { *script += values; }
    qsizetype left() const { return script->size(); }
};

// The draw u that gives floor(u * k) == value.
inline double DrawFor(int value, int k) {
    return (value + 0.5) / k;
}

// The draws of a kick that lands exactly on its target when the target lies more than 70
// pixels above the ball: no added spread, the highest spread draw, no shortening.
inline QList<double> ExactLongKick() {
    return {0.0, 0.0, 0.999999, 0.0};
}
