// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/terminal_question.h"

#include "app/options.h"
#include "cli/console_output.h"
#include "cli/stop_signals.h"
#include "engine/block_transfer.h"
#include "engine/copy_state.h"

#include <QEventLoop>
#include <QSocketNotifier>

#include <iterator>

namespace {

// Puts the question about an existing target on the terminal and turns the typed number into the
// actions stored in CopyState. Ask prints the text built from kAnswers, and ReadAnswer repeats the
// prompt until a line holds a valid number. Before each read, WaitForInput runs an event loop that
// either input or a stop signal ends. The table's order is both the numbering shown and the index
// of the choice, so the two cannot drift apart.
enum TargetAction : qint32 { kSkip = 0, kRewrite = 1, kResume = 2 };

struct Answer {
    const char* caption;
    qint32 targetAction;
    qint16 forAll;  // the answer for every later file of the run, or 0
};
// In the order of the window's buttons: this file first, then every file.
constexpr Answer kAnswers[] = {
    {"Перезаписать", kRewrite, kActionAsk},   {"Докачать", kResume, kActionAsk},
    {"Пропустить", kSkip, kActionAsk},        {"Перезаписать все", kRewrite, kActionRewrite},
    {"Докачать все", kResume, kActionResume}, {"Пропустить все", kSkip, kActionSkip},
};
constexpr int kAnswerCount = int(std::size(kAnswers));
constexpr int kAnswersPerLine = 3;

constexpr auto kPrompt = "Ответ (1-6): ";

// "path - 3000000 байт": the size as a plain whole number.
QString SizeLine(const QString& path, double size) {
    // Format 'f' with no decimals keeps large sizes out of exponent notation.
    return "  " + PrintableText(path) + " - " + QString::number(size, 'f', 0) + " байт\n";
}

QString QuestionText(const CopyState& state) {
    QString text = QStringLiteral("Обнаружено совпадение файлов\n");
    text += SizeLine(state.dialogSource, state.dialogSourceSize);
    text += SizeLine(state.dialogPartial, state.partialSize);
    for (int i = 0; i < kAnswerCount; ++i) {
        text += (i % kAnswersPerLine == 0 ? "  " : "   ") + QString::number(i + 1) + " " +
                kAnswers[i].caption;
        if (i % kAnswersPerLine == kAnswersPerLine - 1) text += '\n';
    }
    return text + kPrompt;
}

}  // namespace

TerminalQuestion::TerminalQuestion(ConsoleOutput& output, StopSignals& stop)
    : output_(output), stop_(stop) {}

bool TerminalQuestion::Ask(CopyState& state) {
    // Must come before the text is built, which shows the sizes set here.
    MeasureForResume(state);
    output_.Ask(QuestionText(state));
    const int answer = ReadAnswer();
    if (answer == 0) {
        // Ends the prompt's line, so that later output starts on one of its own.
        output_.Ask("\n");
        return false;
    }
    const Answer& chosen = kAnswers[answer - 1];
    // An answer for this file alone leaves the run's default untouched.
    if (chosen.forAll != kActionAsk) state.defaultActionAll = chosen.forAll;
    state.targetAction = chosen.targetAction;
    return true;
}

int TerminalQuestion::ReadAnswer() {
    // Unbuffered, so that a line read here takes nothing of the next line with it.
    if (!input_.isOpen() && !input_.open(0, QIODevice::ReadOnly | QIODevice::Unbuffered)) return 0;
    for (;;) {
        if (!WaitForInput()) return 0;
        const QByteArray line = input_.readLine();
        // An empty line still holds its newline, so it is not taken for the end and brings the
        // prompt again.
        if (line.isEmpty()) return 0;  // the end of the input
        bool ok = false;
        const int number = QString::fromUtf8(line).trimmed().toInt(&ok);
        if (ok && number >= 1 && number <= kAnswerCount) return number;
        output_.Ask(kPrompt);
    }
}

bool TerminalQuestion::WaitForInput() {
    // A signal caught earlier has already been reported; the loop below would wait for a report
    // that may not come again.
    if (stop_.caught() != 0) return false;
    QEventLoop loop;
    QSocketNotifier readable(input_.handle(), QSocketNotifier::Read);
    QObject::connect(&readable, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    QObject::connect(&stop_, &StopSignals::stopRequested, &loop, &QEventLoop::quit);
    loop.exec();
    // Both events end the loop alike; if both came, the stop wins and the typed line is not read.
    return stop_.caught() == 0;
}
