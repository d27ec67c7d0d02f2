// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/options.h"
#include "engine/copy_host.h"
#include "engine/copy_one_file.h"
#include "engine/copy_state.h"
#include "jobs/pending_job_store.h"

#include <QString>

// The window as a copy sees it, minus everything shown: no yields, no speed tick, no
// questions. It keeps the last status line so that a failed copy is noticed.
class QuietHost : public CopyHost {
  public:
    QString lastStatus;
    void ShowStatus(const QString& text) override { lastStatus = text; }
    void UntickEntry(RowRef) override {}
    void RemoveEntry(RowRef) override {}
    void ShowProgressBar(bool) override {}
    void SetProgressWidth(int) override {}
    void Yield() override {}
    void AskExistingTarget(CopyState&) override {}
    void RefreshIcon(const QString&) override {}
    void OfferTopFile(const QString&, qint32) override {}
    void InternalErrorExit() override {}
};

// The single-file copy of source to target at this block size, with a quiet host and the
// pending-job store at storePath: what every benchmark measures the others against. Its
// last status line ("Файл скопирован!" and what may follow it, when the copy succeeded).
inline QString CopyQuietly(const QString& source, const QString& target, qint32 blockSize,
                           const Options& options, const QString& storePath) {
    CopyState state;
    state.blockSize = blockSize;
    state.refreshInterval = RefreshIntervalFor(blockSize);
    PendingJobStore store(storePath);
    QuietHost host;
    CopyEngine engine(state, options, store, host);
    engine.CopyOneFile(source, target, kNoRow);
    return host.lastStatus;
}
