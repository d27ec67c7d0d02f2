// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the desktop learns of a copy run, on a private session bus of the test: the
// launcher's progress signal, the notice at the end of a long run, and the tray message
// where no notification service answers.

#include "copy_window_fixture.h"
#include "window/run_notices.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

const QString kDesktopId = "org.example.ferrymax";

// The receiving end on the bus: a notification service (while registered) and a listener
// of the launcher signal, on a connection of their own.
class Desktop : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
  public:
    struct Notice {
        QString appName, icon, title, body;
        QVariantMap hints;
    };
    QList<Notice> notices;
    QList<QVariantMap> launcherUpdates;
    QStringList launcherApps;

  public slots:
    uint Notify(const QString& appName, uint, const QString& icon, const QString& title,
                const QString& body, const QStringList&, const QVariantMap& hints, int) {
        notices << Notice{appName, icon, title, body, hints};
        return uint(notices.size());
    }
    void Update(const QString& app, const QVariantMap& properties) {
        launcherApps << app;
        launcherUpdates << properties;
    }
};

}  // namespace

class TestRunNotices : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void noticeAtTheEnd_data();
    void noticeAtTheEnd();
    void launcherProgress();
    void windowRunTellsTheDesktop();
    void texts_data();
    void texts();

  private:
    bool ServeNotifications(bool on);

    std::unique_ptr<TestEnv> env_;
    QProcess bus_;
    QString address_;
    std::unique_ptr<QDBusConnection> desktopBus_;
    std::unique_ptr<Desktop> desktop_;
    qint64 now_ = 0;
    QStringList trayMessages_;
};

// A session bus of the test's own, its socket in the test's folder; the program's side
// reaches it through DBUS_SESSION_BUS_ADDRESS, as a desktop session gives it.
void TestRunNotices::initTestCase() {
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty()) QSKIP("dbus-daemon is needed for a session bus of the test");
    env_ = std::make_unique<TestEnv>();
    bus_.start(daemon, {"--session", "--nofork", "--nopidfile", "--print-address=1",
                        "--address=unix:path=" + env_->root() + "/bus"});
    QVERIFY(bus_.waitForStarted(10000));
    while (!address_.endsWith('\n') && bus_.waitForReadyRead(10000))
        address_ += QString::fromUtf8(bus_.readAllStandardOutput());
    address_ = address_.trimmed();
    QVERIFY2(!address_.isEmpty(), "the session bus gave no address");
    qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
    QVERIFY(QDBusConnection::sessionBus().isConnected());

    desktopBus_ =
        std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, "desktop"));
    QVERIFY(desktopBus_->isConnected());
    desktop_ = std::make_unique<Desktop>();
    QVERIFY(desktopBus_->registerObject("/org/freedesktop/Notifications", desktop_.get(),
                                        QDBusConnection::ExportAllSlots));
    QVERIFY(desktopBus_->connect(QString(), QString(), "com.canonical.Unity.LauncherEntry",
                                 "Update", desktop_.get(), SLOT(Update(QString, QVariantMap))));
}

void TestRunNotices::cleanupTestCase() {
    desktop_.reset();
    if (desktopBus_) QDBusConnection::disconnectFromBus("desktop");
    desktopBus_.reset();
    if (bus_.state() != QProcess::NotRunning) {
        bus_.terminate();
        if (!bus_.waitForFinished(5000)) bus_.kill();
        bus_.waitForFinished(5000);
    }
    env_.reset();
}

void TestRunNotices::init() {
    desktop_->notices.clear();
    desktop_->launcherUpdates.clear();
    desktop_->launcherApps.clear();
    trayMessages_.clear();
}

void TestRunNotices::cleanup() {
    ServeNotifications(false);
}

bool TestRunNotices::ServeNotifications(bool on) {
    const QString name = "org.freedesktop.Notifications";
    return on ? desktopBus_->registerService(name) : desktopBus_->unregisterService(name);
}

void TestRunNotices::noticeAtTheEnd_data() {
    QTest::addColumn<qint64>("lasted");  // milliseconds
    QTest::addColumn<bool>("windowActive");
    QTest::addColumn<bool>("service");
    QTest::addColumn<int>("notices");
    QTest::addColumn<int>("trayMessages");
    QTest::newRow("long run, window elsewhere") << qint64(10000) << false << true << 1 << 0;
    QTest::newRow("long run, window active") << qint64(600000) << true << true << 0 << 0;
    QTest::newRow("short run") << qint64(9999) << false << true << 0 << 0;
    QTest::newRow("no notification service: the tray says it")
        << qint64(60000) << false << false << 0 << 1;
}

void TestRunNotices::noticeAtTheEnd() {
    QFETCH(qint64, lasted);
    QFETCH(bool, windowActive);
    QFETCH(bool, service);
    if (service) QVERIFY(ServeNotifications(true));
    RunNotices run(kDesktopId, "ferrymax", [this](const QString& title, const QString& text) {
        trayMessages_ << title + "|" + text;
        return true;
    });
    run.SetClock([this] { return now_; });

    run.RunStarted();
    now_ += lasted;
    run.RunEnded({3, 1, "/home/u/newfiles"}, windowActive);

    QFETCH(int, notices);
    QFETCH(int, trayMessages);
    // The call is answered (or refused) through the bus: wait for what is expected, then
    // a little longer for anything that is not.
    QTRY_COMPARE_WITH_TIMEOUT(desktop_->notices.size() + trayMessages_.size(),
                              notices + trayMessages, 10000);
    QTest::qWait(200);
    QCOMPARE(desktop_->notices.size(), notices);
    QCOMPARE(trayMessages_.size(), trayMessages);
    const QString title = "Копирование завершено не полностью";
    const QString body =
        "Скопировано файлов: 3\nНе скопировано из-за ошибок или остановки: "
        "1\nПапка назначения: /home/u/newfiles";
    if (notices) {
        const Desktop::Notice& notice = desktop_->notices.first();
        QCOMPARE(notice.appName, QString("Ferrymax"));
        QCOMPARE(notice.icon, QString("ferrymax"));
        QCOMPARE(notice.title, title);
        QCOMPARE(notice.body, body);
        QCOMPARE(notice.hints.value("desktop-entry").toString(), kDesktopId);
    }
    if (trayMessages) QCOMPARE(trayMessages_.first(), title + "|" + body);
}

// While a run goes on, the launcher shows its progress, one signal per percent; the end
// takes it away.
void TestRunNotices::launcherProgress() {
    RunNotices notices(kDesktopId, "ferrymax", {});
    notices.RunStarted();
    for (double fraction : {0.0, 0.001, 0.25, 0.251, 0.5, 1.0, 1.5}) notices.RunProgress(fraction);
    notices.RunEnded({1, 0, "/t"}, true);

    QTRY_COMPARE_WITH_TIMEOUT(desktop_->launcherUpdates.size(), 5, 10000);
    QList<QPair<double, bool>> seen;
    for (const QVariantMap& update : desktop_->launcherUpdates)
        seen << qMakePair(update.value("progress").toDouble(),
                          update.value("progress-visible").toBool());
    QCOMPARE(seen, (QList<QPair<double, bool>>{
                       {0.0, true}, {0.25, true}, {0.5, true}, {1.0, true}, {0.0, false}}));
    for (const QString& app : desktop_->launcherApps)
        QCOMPARE(app, "application://" + kDesktopId + ".desktop");
}

// A long run of the main window, which the user has left for another window: one file
// copied, one that is gone left behind. The launcher follows the run, and the notice tells
// how it ended.
void TestRunNotices::windowRunTellsTheDesktop() {
    QVERIFY(ServeNotifications(true));
    CopyWindowFixture f;
    f.AddSource("a.bin", 3000);
    f.w.jobs().AddJob(f.src + "/gone.bin", -1, JobList::AddTicked);
    int readings = 0;  // the run starts at 0 and ends a minute later
    f.w.runNotices().SetClock([&readings] { return readings++ == 0 ? 0 : 60000; });
    QWidget elsewhere;
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    QTRY_VERIFY(!f.w.isActiveWindow());

    f.Command1()->click();

    QTRY_COMPARE_WITH_TIMEOUT(desktop_->notices.size(), 1, 10000);
    QCOMPARE(desktop_->notices.first().body,
             "Скопировано файлов: 1\nНе скопировано из-за ошибок или остановки: 1\nПапка "
             "назначения: " +
                 f.out);
    QTRY_VERIFY_WITH_TIMEOUT(
        !desktop_->launcherUpdates.isEmpty() &&
            !desktop_->launcherUpdates.last().value("progress-visible").toBool(),
        10000);
    QVERIFY(desktop_->launcherUpdates.first().value("progress-visible").toBool());
}

void TestRunNotices::texts_data() {
    QTest::addColumn<int>("copied");
    QTest::addColumn<int>("notCopied");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::newRow("all copied") << 12 << 0 << "Копирование завершено"
                                << "Скопировано файлов: 12\nПапка назначения: /t";
    QTest::newRow("nothing copied")
        << 0 << 2 << "Копирование завершено не полностью"
        << "Скопировано файлов: 0\nНе скопировано из-за ошибок или остановки: 2\nПапка "
           "назначения: /t";
}

void TestRunNotices::texts() {
    QFETCH(int, copied);
    QFETCH(int, notCopied);
    const RunSummary summary{copied, notCopied, "/t"};
    QTEST(RunNotices::Title(summary), "title");
    QTEST(RunNotices::Body(summary), "body");
}

QTEST_MAIN(TestRunNotices)
#include "test_run_notices.moc"
