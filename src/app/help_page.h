// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <functional>

class QObject;

// Hands the help page to the desktop's opener (xdg-open) and calls done, from the event
// loop, once the opener has ended: opened is true when it ended with status 0. A started
// opener is no success yet, as xdg-open fails when no browser takes the page. The opener is
// a child of context and the call never waits for it.
void OpenHelpPage(const QString& page, QObject* context, std::function<void(bool opened)> done);

// The message of a help page that could not be opened, naming the page's full path.
QString HelpPageFailure(const QString& page);
