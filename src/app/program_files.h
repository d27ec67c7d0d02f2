// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The program's own files beside it. In the build tree the helper programs lie in the
// program's folder; installed they lie in a helpers folder and the help page in a data
// folder, both found relative to the program's folder, so that the program works from
// any install prefix.

// The help page: "manual/ru.htm" of the current folder when it is there, else the one of
// the data folder beside programFolder. The relative name when neither exists (opening it
// then fails quietly).
QString HelpPagePath(const QString& programFolder);

// A helper program of that name: the one in programFolder, else the one of the helpers
// folder beside it. The path in programFolder when neither is an executable file.
QString HelperProgramPath(const QString& programFolder, const QString& name);
