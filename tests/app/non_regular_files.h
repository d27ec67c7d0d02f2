#pragma once

// Things that are no regular file, made at the place of a file for the tests: a named
// pipe, a socket, a device, a folder, a link to a pipe.

#include <QString>
#include <QtTest>

#include <memory>

enum class SpecialKind { Pipe, Socket, Device, Folder, LinkToPipe };
Q_DECLARE_METATYPE(SpecialKind)

// Makes one at path; "" when it is there, else why the machine refused (a device needs
// root).
QString MakeSpecialFile(SpecialKind kind, const QString& path);
// True while path is still what MakeSpecialFile made there.
bool IsSpecialFile(SpecialKind kind, const QString& path);

// Ends the test program with a failure when a step takes longer than a few seconds: a
// step that blocks on a pipe would otherwise never return.
class HangGuard {
  public:
    explicit HangGuard(const char* step);
    ~HangGuard();
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

  private:
    struct State;
    std::unique_ptr<State> state_;
};
