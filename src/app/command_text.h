// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// The program's arguments as the one command-line text the shell integration parses:
// joined with single blanks, an argument that holds a blank put between double quotes,
// so that file names with blanks stay one name ("+st" lists, quoted directive paths).
QString JoinArguments(const QStringList& arguments);
