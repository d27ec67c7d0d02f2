// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/options.h"
#include "engine/copy_host.h"
#include "engine/copy_one_file.h"
#include "engine/copy_state.h"
#include "jobs/pending_job_store.h"
#include "mounts.h"
#include "platform/waiting_places.h"
#include "test_env.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// A CopyHost that records what the copy asked of the window and answers the
// existing-target question the way a test chooses.
class RecordingHost : public CopyHost {
  public:
    QStringList statusLines;
    QList<RowRef> unticked;
    QList<RowRef> removed;
    QList<bool> progressShown;
    QList<int> progressWidths;
    QStringList icons;
    QList<QPair<QString, qint32>> topOffers;
    int yields = 0;
    int questions = 0;
    bool internalError = false;

    // Runs at every yield with its 1-based number (the speed tick, the Stop button, a
    // file that changes meanwhile).
    std::function<void(int)> onYield;
    // Runs for every status line, after it is recorded.
    std::function<void(const QString&)> onStatus;
    // The user's answer to the existing-target question; no answer closes it.
    std::function<void(CopyState&)> answer;

    void ShowStatus(const QString& text) override;
    void UntickEntry(RowRef row) override;
    void RemoveEntry(RowRef row) override;
    void ShowProgressBar(bool visible) override;
    void SetProgressWidth(int pixels) override;
    void Yield() override;
    void AskExistingTarget(CopyState& state) override;
    void RefreshIcon(const QString& text) override;
    void OfferTopFile(const QString& fileName, qint32 peakSpeed) override;
    void InternalErrorExit() override;
};

// The existing file's bytes with the last whole block before the resume point (its size
// rounded down to whole blocks) taken from the source: what a resume compares first, so
// that the resume goes on while every other byte still shows whether it was kept.
QByteArray WithResumeBlockOf(QByteArray existing, const QByteArray& source, int blockSize);

// Everything a copy works with: a private home and data folder, the copy state, the
// options, the pending-job store in the data folder, the host and the engine.
struct CopyRig {
    static constexpr RowRef kRow = 7;

    TestEnv env;
    CopyState state;
    Options options;
    PendingJobStore store{env.dataHome() + "transact.fmdspec"};
    RecordingHost host;
    CopyEngine engine{state, options, store, host};

    // Sets the block size with its refresh interval, as the block-size commands do.
    void UseBlockSize(qint32 blockSize);
    // Records the job as the copy run does before it copies, then copies it with row kRow.
    void Copy(const QString& source, const QString& target);
    // True when the store still holds a job for source.
    bool JobPending(const QString& source);
};

// A rig whose fault file system shows the folder "backing" at "mnt".
struct FaultRig : CopyRig {
    QString backing = env.makeFolder("backing");
    QString mnt = env.makeFolder("mnt");
    std::unique_ptr<FaultFsMount> mount;

    // Mounts with the given faults; false (the caller skips) when the machine refuses.
    bool Mount(const QStringList& faults) {
        mount = std::make_unique<FaultFsMount>(backing, mnt, faults);
        // The share is known as one, as at the start of a run of the program.
        platform::ForgetPlaces();
        return mount->mounted();
    }
    ~FaultRig() { mount.reset(); }
};

// Fills the file system of folder up to all but freeBytes (whole pages).
void FillLeaving(const QString& folder, qint64 freeBytes);
