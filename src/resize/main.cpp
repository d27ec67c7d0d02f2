// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "resize_tool.h"
#include "slicer/command_text.h"

#include <QFile>
#include <cstdio>

int main(int argc, char** argv) {
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly)) return resize::kNothingDone;
    return resize::RunResizeTool(slicer::JoinArguments(argc, argv), out);
}
