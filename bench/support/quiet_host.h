#pragma once

#include "engine/copy_host.h"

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
