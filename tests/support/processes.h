// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>

// The processes that the threads of process pid started (read from /proc), such as the
// tasks a program runs outside its own threads.
QList<qint64> ChildrenOfThreads(qint64 pid);

// Waits at most timeoutMs until every process of pids has ended (gone, or a zombie that is
// left to its new parent).
bool WaitUntilEnded(const QList<qint64>& pids, int timeoutMs);
