// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// A throw-away home for the pictures: HOME, XDG_DATA_HOME and XDG_CONFIG_HOME point into
// a temporary folder, so that taking the pictures never touches the user's own settings,
// pending jobs or Send To entry. It holds a downloads folder with a few demo files and
// settings that open the source browser there. The folder has a short, fixed name, so the
// paths in the pictures read well; it is removed again when the pictures are done.
class DemoHome {
  public:
    DemoHome();
    ~DemoHome();
    DemoHome(const DemoHome&) = delete;
    DemoHome& operator=(const DemoHome&) = delete;

    bool isValid() const { return !root_.isEmpty(); }
    QString home() const;
    QString downloads() const;         // the demo files' folder
    QStringList demoFiles() const;     // full paths of the demo files
    QString pendingStorePath() const;  // the demo data folder's "transact.fmdspec"

  private:
    void WriteDemoFiles() const;
    void WriteSettings() const;

    QString root_;  // empty when no fresh folder could be made
};
