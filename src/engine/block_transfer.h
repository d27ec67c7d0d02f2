#pragma once

#include "engine/copy_state.h"

#include <QString>
#include <QtGlobal>

class CopyHost;
struct Options;

// A 64-bit file offset as the two signed 32-bit words the file calls take: the halves
// of the offset in two's complement, the low half signed.
struct OffsetWords {
    qint32 high = 0;
    qint32 low = 0;
};

// Splits a byte offset 0 <= offset < 2^63; 6 GiB gives high 1, low -2147483648.
OffsetWords SplitOffset(double offset);

// Closes one handle (harmless when it is not open) and marks it closed.
void CloseHandleOf(platform::Handle& handle);
// Size in bytes of a named file; 0 when it cannot be opened.
double FileSizeOfName(const QString& path);
// Takes the sizes the existing-target question compares: the source's size measured at
// the start of the file and the present size of the partial file.
void MeasureForResume(CopyState& state);

// How the partial file is opened: for reading and writing, created when missing, or
// again for writing only once it exists (after a refresh point).
enum OpenPartialMode : int { kOpenOrCreate = 0, kReopenForWrite = 1 };

// Moves one block at a time from the source to the partial file at the same offset and
// opens, re-opens and closes the two files of a copy. Every outcome of a block goes into
// the state (lastError, errorBreak, breakFlag), so the copy loop decides after each one.
class BlockTransfer {
  public:
    BlockTransfer(CopyState& state, const Options& options, CopyHost& host);

    // Copies count bytes starting at the 1-based byte position. An unreadable block is
    // written as zeros unless the "don't ignore errors" option stops the copy; any
    // failed write stops it.
    void TransferBlock(double position, qint32 count);

    // Checks that the source can be read (another program may read it, none may write
    // it) and then opens it into sourceHandle without sharing. -1: open; otherwise the
    // error number of the check, or 0 when the check passed but the open failed.
    qint32 ProbeSource(const QString& path);
    bool OpenSourceExclusive(const QString& path);
    // Opens the partial file into targetHandle without sharing. An open that finds the
    // file it was to create still sets the handle but counts as a failure.
    bool OpenPartial(const QString& path, int mode);
    // The refresh point: ends the partial file after the last block written, writes its
    // data to the device, closes it and opens it again for writing. False when any of
    // these steps failed; lastError then holds that step's error number.
    bool ReopenPartial(const QString& path);
    // Closes the source and, after writing its data to the device, the partial file.
    // Returns the error number of that flush, 0 when the data is safely written or no
    // partial file was open.
    int CloseBoth();

    // Records a failed write (or flush) of the partial file and stops the copy run.
    void StopForWriteError(int error);

  private:
    // OpenPartial's open, giving its error number (kErrAlreadyExists when it found the
    // file it was to create).
    int OpenPartialWithError(const QString& path, int mode);

    CopyState& state_;
    const Options& options_;
    CopyHost& host_;
};
