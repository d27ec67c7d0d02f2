// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QProcess>
#include <QString>

// An SFTP share on loopback for as long as the object lives, as users mount a NAS: an
// OpenSSH server of the test's own (its own host key and port) serving the folder "share"
// below root, mounted with sshfs (reconnecting, with keep-alives) at "mnt" below root.
// The server can be killed and started again while the mount stays.
class SftpShare {
  public:
    explicit SftpShare(const QString& root);
    ~SftpShare();
    SftpShare(const SftpShare&) = delete;
    SftpShare& operator=(const SftpShare&) = delete;

    // The server's own folder, and where the share is mounted.
    const QString& share() const { return share_; }
    const QString& mnt() const { return mnt_; }

    // "" once the share is mounted, else why not (no sshd, sshfs or FUSE here...), for
    // the test to skip with. With keepAlive, sshfs gives a server that does not answer up
    // after a few seconds; without, it waits for it for as long as the connection stays.
    QString Start(bool keepAlive = true);

    // The server ends at once, its sessions too, as a NAS that loses power.
    void KillServer();

    // "" once the server listens again, else why not.
    QString StartServer();

    // Kills the server once file (a local path: the server's own folder, or a copy's
    // target) has grown beyond bytes while the program pid copies: the program is held
    // (SIGSTOP) from that moment until the server is gone, so that the kill falls in the
    // middle of the copy however fast it runs; with restart, the server is started again
    // before the program goes on. False when the file did not grow so far within timeoutMs
    // (the server is not killed then), or the server did not start again.
    bool KillServerOnceGrown(qint64 pid, const QString& file, qint64 bytes, bool restart = false,
                             int timeoutMs = 60000);

    // Freezes the server once file has grown beyond bytes while the program pid copies, as
    // a server that hangs: its sessions are stopped (SIGSTOP), the connection stays and
    // nothing answers on it. The program is held meanwhile, as for a kill. False when the
    // file did not grow so far within timeoutMs, or no session was there to freeze.
    bool FreezeServerOnceGrown(qint64 pid, const QString& file, qint64 bytes,
                               int timeoutMs = 60000);
    // The frozen sessions go on.
    void ThawServer();

  private:
    QString WriteServerConfig();
    // Waits until file has grown beyond bytes, then holds the program pid (SIGSTOP); false
    // when the time ran out first.
    static bool HoldOnceGrown(qint64 pid, const QString& file, qint64 bytes, int timeoutMs);

    QString share_, mnt_, keys_;
    int port_ = 0;
    QProcess server_;
    QProcess sshfs_;
    QList<qint64> frozen_;
};
