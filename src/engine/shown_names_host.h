// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/copy_host.h"

#include <QString>

// The window as a copy into a folder of the target tree sees it: the copy names its files
// through the folder's descriptor (TargetTree), and the user reads and is asked about them
// under the names they know. Everything else goes to the window as it is.
class ShownNamesHost : public CopyHost {
  public:
    explicit ShownNamesHost(CopyHost& window) : window_(window) {}

    // The copy that follows writes its files through the folder path through, which the
    // user knows as shown (both with a trailing "/"); equal paths show as they are.
    void ShowFolderAs(const QString& through, const QString& shown);
    QString Shown(const QString& text) const;

    void ShowStatus(const QString& text) override;
    void ShowFailure(const QString& text, const QString& detail) override {
        window_.ShowFailure(Shown(text), Shown(detail));
    }
    void UntickEntry(RowRef row) override { window_.UntickEntry(row); }
    void RemoveEntry(RowRef row) override { window_.RemoveEntry(row); }
    void ShowProgressBar(bool visible) override { window_.ShowProgressBar(visible); }
    void SetProgressWidth(int pixels) override { window_.SetProgressWidth(pixels); }
    void Yield() override { window_.Yield(); }
    void AskExistingTarget(CopyState& state) override;
    void RefreshIcon(const QString& text) override { window_.RefreshIcon(text); }
    void OfferTopFile(const QString& fileName, qint32 peakSpeed) override {
        window_.OfferTopFile(fileName, peakSpeed);
    }
    bool SkippedTargetIsDone() const override { return window_.SkippedTargetIsDone(); }
    void InternalErrorExit() override { window_.InternalErrorExit(); }

  private:
    CopyHost& window_;
    QString through_;
    QString shown_;
};
