#pragma once

#include "jobs/pending_job_store.h"

// Keeps the pending-job store in one batch for its lifetime, so that many adds in a row
// read and write the store file once.
class StoreBatch {
  public:
    explicit StoreBatch(PendingJobStore& store) : store_(store) { store_.BeginBatch(); }
    ~StoreBatch() { store_.EndBatch(); }
    StoreBatch(const StoreBatch&) = delete;
    StoreBatch& operator=(const StoreBatch&) = delete;

  private:
    PendingJobStore& store_;
};
