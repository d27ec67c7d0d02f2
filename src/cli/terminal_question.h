// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFile>

class ConsoleOutput;
class StopSignals;
struct CopyState;

// The existing-target question asked on the terminal, with the six answers the window
// offers: rewrite, resume or skip this file, or the same for this file and every later one
// of the run. The answer is a digit, so that it can be typed in any keyboard layout.
class TerminalQuestion {
  public:
    TerminalQuestion(ConsoleOutput& output, StopSignals& stop);

    // Measures the sizes (MeasureForResume), shows the source and the partial file with
    // them, and waits for an answer, which sets targetAction and, for an answer for all
    // files, first defaultActionAll. The end of the input or a stop signal is no answer:
    // targetAction stays as it was. False when no answer was given.
    bool Ask(CopyState& state);

  private:
    // The number of the answer, 0 for none.
    int ReadAnswer();
    // Waits until a line can be read or a stop signal came; false for the signal.
    bool WaitForInput();

    ConsoleOutput& output_;
    StopSignals& stop_;
    QFile input_;
};
