// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A main window of its own for each test: private home, data and config folders, a
// program folder, the pending-job store of that data folder, and the window loaded the
// way the program start loads it (without the splash).

#include "app/settings_store.h"
#include "jobs/job_list.h"
#include "jobs/pending_job_store.h"
#include "test_env.h"
#include "window/frm_bc.h"
#include "window/program_start.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QMenu>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

struct MainWindowFixture {
    TestEnv env;
    QString programFolder = env.makeFolder("program");
    SettingsStore settings;
    AppContext context = StartContext(programFolder, settings);
    PendingJobStore store{context.PendingStorePath};
    std::unique_ptr<FrmBC> window;

    // Creates the window; before Load the test may still set its fields.
    FrmBC& Create() {
        store.LoadPendingJobs();
        window = std::make_unique<FrmBC>(context, store);
        return *window;
    }
    FrmBC& Load(const QString& commandLine = QString()) {
        if (!window) Create();
        window->Load(commandLine);
        return *window;
    }

    template <class T = QObject>
    T* Find(const char* name) const {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    QAction* Action(const char* name) const { return Find<QAction>(name); }
    QMenu* Menu(const char* name) const { return Find<QMenu>(name); }
    QWidget* Widget(const char* name) const { return Find<QWidget>(name); }
};

// The texts of the job list's rows, from the top.
inline QStringList RowTexts(const JobList& jobs) {
    QStringList texts;
    for (int row = 0; row < jobs.count(); ++row) texts << jobs.textAt(row);
    return texts;
}

// Answers the next modal dialog of type Dialog once it is open (looked for every few
// milliseconds while this object lives) by calling answer with it.
template <class Dialog>
class DialogAnswer {
  public:
    explicit DialogAnswer(std::function<void(Dialog*)> answer) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, answer] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            timer_.stop();
            opened_ = true;
            answer(dialog);
        });
        timer_.start();
    }
    DialogAnswer(const DialogAnswer&) = delete;
    DialogAnswer& operator=(const DialogAnswer&) = delete;

    bool opened() const { return opened_; }

  private:
    QTimer timer_;
    bool opened_ = false;
};

// Answers the next input box with text, or cancels it when there is no text, and keeps
// what the box showed.
class InputBoxAnswer {
  public:
    explicit InputBoxAnswer(std::optional<QString> text)
        : answer_([this, text](QInputDialog* box) {
              title = box->windowTitle();
              prompt = box->labelText();
              offered = box->textValue();
              if (!text) return box->reject();
              box->setTextValue(*text);
              box->accept();
          }) {}

    bool opened() const { return answer_.opened(); }

    QString title, prompt, offered;

  private:
    DialogAnswer<QInputDialog> answer_;
};
