// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/folder_handle.h"

#include <QHash>
#include <QList>
#include <QString>

// The folders of a run below the target folder. Each is reached from the one above it
// without following a link, starting at the target folder's own descriptor (the target
// folder may be a link: the user named it), and the files of a folder are written through a
// path that names its descriptor. So a link planted at a sub-folder's name refuses the
// files below it, and a folder swapped for a link while the copy runs cannot send the
// partial file, its map, the rename or the folder flush anywhere else.
//
// Every folder is created once per run, for its owner alone while its contents are being
// written; at the end of the run it gets its source folder's permission bits (within the
// umask) and modification time, as cp -p does.
//
// Once a call on a target that does not answer was given up (the copy was stopped), the run
// makes no more calls on the tree: its folders stay as they are, for the next run.
class TargetTree {
  public:
    ~TargetTree();

    struct Reached {
        QString folder;        // the path, with a trailing "/", to write the folder's files through
        QString refusedAt;     // the level that is a link or no folder, as the user knows it
        bool givenUp = false;  // a call did not answer before the copy was stopped
        bool ok() const { return !folder.isEmpty(); }
    };

    // Starts a run into targetFolder; nothing is opened yet.
    void Start(const QString& targetFolder);
    // The folder subFolder ("a/b/", relative to the target folder) with its missing levels
    // created. sourceFile is the file to be copied into it: the folders it lies in, from
    // its own upwards as long as their names are those of the levels, give the created
    // levels their modes and times.
    Reached Reach(const QString& subFolder, const QString& sourceFile = QString());
    // The next Reach closes the open folders first (a large tree's): the paths through
    // their descriptors that files waiting for their group hold must be done with before.
    bool ClosesFolders() const;
    // Gives every folder the run created its final mode and time, and closes them all.
    void Finish();

  private:
    struct Made {
        QString levels;  // relative to the target folder, without a trailing "/"
        QString sourceFolder;
    };
    // The open folder of the relative path levels; refusedAt names the level that failed.
    // With sources (the source folder of each level) missing levels are created; without,
    // a missing level fails. nullptr also once a call was given up.
    platform::FolderHandle* Walk(const QStringList& levels, const QStringList* sources,
                                 QString* refusedAt);
    platform::FolderHandle* OpenRoot();
    void CloseAll();
    // The path through the open folder's descriptor, looked up once while it stays open.
    QString ThroughPathOf(const platform::FolderHandle& folder);

    QString target_;
    platform::FolderHandle root_;
    bool rootTried_ = false;
    bool givenUp_ = false;
    QHash<QString, platform::FolderHandle> open_;
    QList<Made> made_;
    QHash<int, QString> through_;  // by descriptor
};
