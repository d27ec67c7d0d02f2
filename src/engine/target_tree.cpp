// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/target_tree.h"

#include "app/path_helpers.h"
#include "engine/copy_run.h"
#include "platform/file_api.h"

#include <QFileInfo>
#include <QStringList>

namespace {

// How many folders stay open at once; a larger tree's folders are opened again from the
// target folder when a file needs them.
constexpr qsizetype kOpenFolders = 256;

QStringList LevelsOf(const QString& subFolder) {
    QStringList levels = subFolder.split('/', Qt::SkipEmptyParts);
    levels.removeAll(QStringLiteral("."));
    return levels;
}

// The source folder of each level: the source file's own folder for the deepest, its
// parent for the one above, as long as their names match; empty where they do not (a
// directive file may name any sub-folder).
QStringList SourcesOf(const QStringList& levels, const QString& sourceFile) {
    QStringList sources(levels.size());
    if (sourceFile.isEmpty()) return sources;
    QString folder = QFileInfo(sourceFile).absolutePath();
    for (qsizetype i = levels.size() - 1; i >= 0; --i) {
        if (QFileInfo(folder).fileName() != levels[i]) break;
        sources[i] = folder;
        folder = QFileInfo(folder).absolutePath();
    }
    return sources;
}

}  // namespace

TargetTree::~TargetTree() {
    CloseAll();
    platform::CloseFolder(root_);
}

void TargetTree::Start(const QString& targetFolder) {
    Finish();
    target_ = WithTrailingSlash(targetFolder);
}

TargetTree::Reached TargetTree::Reach(const QString& subFolder, const QString& sourceFile) {
    const QStringList levels = LevelsOf(subFolder);
    Reached reached;
    if (open_.size() > kOpenFolders) CloseAll();
    const QStringList sources = SourcesOf(levels, sourceFile);
    platform::FolderHandle* folder = Walk(levels, &sources, &reached.refusedAt);
    if (!reached.refusedAt.isEmpty()) return reached;
    // A target folder that cannot be opened holds nothing that could be redirected: its
    // files fail by their own names, as every copy into it does.
    const QString through = folder ? ThroughPathOf(*folder) : QString();
    reached.givenUp = givenUp_;
    if (givenUp_) return reached;
    reached.folder = through.isEmpty() ? target_ + subFolder : WithTrailingSlash(through);
    return reached;
}

bool TargetTree::ClosesFolders() const {
    return open_.size() > kOpenFolders;
}

platform::FolderHandle* TargetTree::OpenRoot() {
    if (!rootTried_ && !givenUp_) {
        rootTried_ = true;
        // A sub-folder's file creates the target folder too, when the run could not.
        int error = platform::OpenFolder(target_, &root_);
        if (error != platform::kErrNone && error != platform::kErrGivenUp) {
            MakeFolderPath(target_);
            error = platform::OpenFolder(target_, &root_);
        }
        givenUp_ = error == platform::kErrGivenUp;
    }
    return root_.isOpen() ? &root_ : nullptr;
}

platform::FolderHandle* TargetTree::Walk(const QStringList& levels, const QStringList* sources,
                                         QString* refusedAt) {
    platform::FolderHandle* parent = OpenRoot();
    if (!parent || givenUp_) return nullptr;
    QString path;
    for (qsizetype i = 0; i < levels.size(); ++i) {
        path += (i == 0 ? "" : "/") + levels[i];
        const auto found = open_.find(path);
        if (found != open_.end()) {
            parent = &found.value();
            continue;
        }
        platform::FolderHandle folder;
        bool created = false;
        const int error =
            platform::OpenSubFolder(*parent, levels[i], sources != nullptr, &folder, &created);
        givenUp_ = error == platform::kErrGivenUp;
        if (givenUp_) return nullptr;
        if (error != platform::kErrNone) {
            *refusedAt = target_ + path;
            return nullptr;
        }
        if (created) made_ << Made{path, (*sources)[i]};
        parent = &open_.insert(path, folder).value();
    }
    return parent;
}

QString TargetTree::ThroughPathOf(const platform::FolderHandle& folder) {
    const auto known = through_.constFind(folder.fd);
    if (known != through_.constEnd()) return known.value();
    QString through;
    givenUp_ = platform::PathThrough(folder, &through) == platform::kErrGivenUp;
    if (!givenUp_) through_.insert(folder.fd, through);
    return through;
}

void TargetTree::Finish() {
    // The deepest folders first, each after everything inside it was written.
    for (qsizetype i = made_.size() - 1; i >= 0 && !givenUp_; --i) {
        const Made& made = made_[i];
        if (open_.size() > kOpenFolders) CloseAll();
        QString refusedAt;
        platform::FolderHandle* folder = Walk(made.levels.split('/'), nullptr, &refusedAt);
        if (!folder) continue;
        int error = platform::kErrPathNotFound;  // no source folder: the usual bits
        if (!made.sourceFolder.isEmpty())
            error = platform::TakeFolderModeAndTime(*folder, made.sourceFolder);
        if (error != platform::kErrNone && error != platform::kErrGivenUp)
            error = platform::GiveUsualFolderMode(*folder);
        givenUp_ = error == platform::kErrGivenUp;
    }
    made_.clear();
    CloseAll();
    platform::CloseFolder(root_);
    through_.clear();
    rootTried_ = false;
    givenUp_ = false;
}

void TargetTree::CloseAll() {
    for (platform::FolderHandle& folder : open_) {
        through_.remove(folder.fd);
        platform::CloseFolder(folder);
    }
    open_.clear();
}
