// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/file_api.h"

#include <sys/types.h>
#include <QString>

// Another process holding a file open without sharing, as a second copy of the program
// writing that file would. The child opens the file through platform::OpenFile and keeps
// it until the holder goes away.
class LockHolder {
  public:
    explicit LockHolder(const QString& path, platform::Access access = platform::Access::ReadWrite,
                        platform::Sharing sharing = platform::Sharing::Exclusive);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // True once the child holds the file.
    bool holding() const { return holding_; }

  private:
    pid_t child_ = -1;
    bool holding_ = false;
};
