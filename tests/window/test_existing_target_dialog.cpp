// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The existing-target dialog frmEx: its window, the two size lines, the six answers, the
// close box, and the keys: the focus starts on "skip" and shows, Esc skips, Enter presses
// the focused button.

#include "copy_window_fixture.h"

#include "app/options.h"
#include "engine/copy_state.h"
#include "look/visible_focus_style.h"
#include "window/frm_ex.h"

#include <QPushButton>
#include <QTest>
#include "window/title_width.h"

namespace {

// The state as the single-file copy leaves it before asking: the source measured, the
// partial file named, no answer yet.
struct Question {
    TestEnv env;
    QString folder = env.makeFolder("q");
    CopyState state;

    Question(double sourceSize, qint64 partialSize) {
        state.dialogSource = folder + "/film.avi";
        state.dialogPartial = folder + "/out/film.avi.pt";
        state.sourceSize = sourceSize;
        if (partialSize >= 0) WriteTestFile(state.dialogPartial, QByteArray(partialSize, 'p'));
        state.targetAction = 0;
        state.dialogSourceSize = -1;
        state.partialSize = -1;
    }
};

QString Caption(const FrmEx& dialog, const char* name) {
    if (auto* label = dialog.findChild<QLabel*>(name)) return label->text();
    return dialog.findChild<QPushButton*>(name)->text();
}

}  // namespace

class TestExistingTargetDialog : public QObject {
    Q_OBJECT
  private slots:
    void window();
    void sizeLines_data();
    void sizeLines();
    void longPathKeepsNameAndSize_data();
    void longPathKeepsNameAndSize();
    void answers_data();
    void answers();
    void closeBoxSkips();
    void initTestCase();
    void keys_data();
    void keys();
    void focusShows();
    void eachQuestionShowsItsFile();
};

void TestExistingTargetDialog::window() {
    Question q(10, 5);
    FrmEx dialog(q.state, nullptr);

    QCOMPARE(dialog.windowTitle(),
             QString("Файл с таким именем уже присутствует в папке назначения"));
    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags.testFlag(Qt::Tool));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    // Wide enough for the window manager to show the title whole; the lines and the
    // buttons share the width.
    QVERIFY2(dialog.width() >= TitleBarWidth(dialog), qPrintable(QString::number(dialog.width())));
    QCOMPARE(dialog.findChild<QPushButton*>("Command3")->geometry().right(),
             dialog.findChild<QLabel*>("Label2")->geometry().right());

    auto* heading = dialog.findChild<QLabel*>("Label1");
    QCOMPARE(heading->text(), QString("Обнаружено совпадение файлов"));
    QVERIFY(heading->font().bold());
    for (const char* line : {"Label2", "Label3"}) {
        auto* label = dialog.findChild<QLabel*>(line);
        QVERIFY(label->wordWrap());
        QVERIFY(label->height() >= 2 * label->fontMetrics().lineSpacing());
    }

    const QList<QPair<const char*, const char*>> buttons = {
        {"Command1", "Перезаписать"}, {"Command2", "Докачать"},
        {"Command3", "Пропустить"},   {"Command6", "Перезаписать все"},
        {"Command5", "Докачать все"}, {"Command4", "Пропустить все"}};
    for (const auto& [name, caption] : buttons) {
        auto* button = dialog.findChild<QPushButton*>(name);
        QCOMPARE(button->text(), QString::fromUtf8(caption));
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
    }
    // Two rows of three: rewrite, resume, skip; then the same for all.
    auto at = [&](const char* name) { return dialog.findChild<QPushButton*>(name)->geometry(); };
    QCOMPARE(at("Command1").top(), at("Command3").top());
    QCOMPARE(at("Command6").top(), at("Command4").top());
    QVERIFY(at("Command6").top() > at("Command1").top());
    QVERIFY(at("Command1").left() < at("Command2").left());
    QVERIFY(at("Command2").left() < at("Command3").left());
    QCOMPARE(at("Command6").left(), at("Command1").left());
    QCOMPARE(at("Command5").left(), at("Command2").left());
    QCOMPARE(at("Command4").left(), at("Command3").left());
}

void TestExistingTargetDialog::sizeLines_data() {
    QTest::addColumn<double>("sourceSize");
    QTest::addColumn<qint64>("partialSize");
    QTest::addColumn<QString>("sourceEnd");
    QTest::addColumn<QString>("partialEnd");
    QTest::newRow("3000000 and 1048576") << 3000000.0 << qint64(1048576) << " - 3000000 байт"
                                         << " - 1048576 байт";
    QTest::newRow("empty partial file") << 1.0 << qint64(0) << " - 1 байт"
                                        << " - 0 байт";
    QTest::newRow("partial file gone") << 0.0 << qint64(-1) << " - 0 байт"
                                       << " - 0 байт";
    QTest::newRow("beyond 4 GiB") << 6442450944.0 << qint64(10) << " - 6442450944 байт"
                                  << " - 10 байт";
}

void TestExistingTargetDialog::sizeLines() {
    QFETCH(double, sourceSize);
    QFETCH(qint64, partialSize);
    QFETCH(QString, sourceEnd);
    QFETCH(QString, partialEnd);
    Question q(sourceSize, partialSize);

    FrmEx dialog(q.state, nullptr);

    // The load measured the two sizes for the copy to compare.
    QCOMPARE(q.state.dialogSourceSize, sourceSize);
    QCOMPARE(q.state.partialSize, double(qMax<qint64>(partialSize, 0)));
    QCOMPARE(Caption(dialog, "Label2"), q.state.dialogSource + sourceEnd);
    QCOMPARE(Caption(dialog, "Label3"), q.state.dialogPartial + partialEnd);
}

void TestExistingTargetDialog::longPathKeepsNameAndSize_data() {
    QTest::addColumn<QString>("folders");  // below the test's folder
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shownEnd");  // what the line must end with
    const QString size = " - 3000000 байт";
    QTest::newRow("long folder without blanks")
        << QString(180, 'x') + "/" + QString(120, 'y') << "film.avi"
        << "film.avi" + size;
    QTest::newRow("long folder with blanks")
        << QString("Мои видео за лето/").repeated(12) << "Лето.avi"
        << "Лето.avi" + size;
    QTest::newRow("short path") << "clips"
                                << "film.avi"
                                << "/clips/film.avi" + size;
    QTest::newRow("file name too long for two lines") << "clips" << QString(200, 'n') + ".avi"
                                                      << "nnnn.avi" + size;
}

// A path too long for the two lines of its label gives up characters in its middle, so
// that the file name and the size always show, each line within the label's width.
void TestExistingTargetDialog::longPathKeepsNameAndSize() {
    QFETCH(QString, folders);
    QFETCH(QString, name);
    QFETCH(QString, shownEnd);
    Question q(3000000, 10);
    q.state.dialogSource = q.folder + "/" + folders + "/" + name;
    FrmEx dialog(q.state, nullptr);
    dialog.show();

    auto* label = dialog.findChild<QLabel*>("Label2");
    // The room the label's text takes as the label lays it out, in at most two lines.
    const QRect room = label->contentsRect();
    const QRect needed = label->fontMetrics().boundingRect(
        room, Qt::TextWordWrap | int(label->alignment()), label->text());
    QVERIFY2(needed.width() <= room.width(), qPrintable(label->text()));
    QVERIFY2(needed.height() <= 2 * label->fontMetrics().lineSpacing(), qPrintable(label->text()));
    QVERIFY(room.height() >= 2 * label->fontMetrics().lineSpacing());
    const QString shown = QString(label->text()).remove('\n');
    QVERIFY2(shown.endsWith(shownEnd), qPrintable(shown));
    QVERIFY2(shown.startsWith(q.folder.left(5)), qPrintable(shown));
    // The whole line, path and all, in the tooltip.
    QCOMPARE(label->toolTip(), q.state.dialogSource + " - 3000000 байт");
}

void TestExistingTargetDialog::answers_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<qint32>("targetAction");
    QTest::addColumn<qint16>("defaultActionAll");
    QTest::newRow("rewrite") << "Command1" << 1 << qint16(0);
    QTest::newRow("resume") << "Command2" << 2 << qint16(0);
    QTest::newRow("skip") << "Command3" << 0 << qint16(0);
    QTest::newRow("skip all") << "Command4" << 0 << qint16(kActionSkip);
    QTest::newRow("resume all") << "Command5" << 2 << qint16(kActionResume);
    QTest::newRow("rewrite all") << "Command6" << 1 << qint16(kActionRewrite);
}

void TestExistingTargetDialog::answers() {
    QFETCH(QString, button);
    Question q(100, 50);
    q.state.targetAction = -1;  // so that every answer shows that it was written
    FrmEx dialog(q.state, nullptr);
    dialog.show();

    QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);

    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QTEST(q.state.targetAction, "targetAction");
    QTEST(q.state.defaultActionAll, "defaultActionAll");
}

void TestExistingTargetDialog::closeBoxSkips() {
    Question q(100, 50);
    q.state.defaultActionAll = kActionResume;  // an earlier "for all" answer stays
    FrmEx dialog(q.state, nullptr);
    dialog.show();

    dialog.close();

    QVERIFY(!dialog.isVisible());
    QCOMPARE(q.state.targetAction, 0);
    QCOMPARE(q.state.defaultActionAll, qint16(kActionResume));
}

void TestExistingTargetDialog::initTestCase() {
    VisibleFocusStyle::Install();
}

// Keys pressed in the dialog as it opens, or after the focus was moved to a button. Only
// the focused button answers; Esc is the close box.
void TestExistingTargetDialog::keys_data() {
    QTest::addColumn<QString>("focusOn");  // "" leaves the focus where the dialog put it
    QTest::addColumn<int>("key");
    QTest::addColumn<qint32>("targetAction");
    QTest::addColumn<qint16>("defaultActionAll");
    const qint16 earlier = kActionResume;  // a "for all" answer given before
    QTest::newRow("Space at the start skips") << "" << int(Qt::Key_Space) << 0 << earlier;
    QTest::newRow("Enter at the start skips") << "" << int(Qt::Key_Return) << 0 << earlier;
    // The close box leaves the answer as the copy set it before asking (skip): -1 here.
    QTest::newRow("Esc as the close box") << "Command6" << int(Qt::Key_Escape) << -1 << earlier;
    QTest::newRow("Enter on rewrite") << "Command1" << int(Qt::Key_Return) << 1 << earlier;
    QTest::newRow("keypad Enter on rewrite all")
        << "Command6" << int(Qt::Key_Enter) << 1 << qint16(kActionRewrite);
    QTest::newRow("Space on skip all")
        << "Command4" << int(Qt::Key_Space) << 0 << qint16(kActionSkip);
}

void TestExistingTargetDialog::keys() {
    QFETCH(QString, focusOn);
    QFETCH(int, key);
    Question q(100, 50);
    q.state.targetAction = -1;  // so that every answer shows that it was written
    q.state.defaultActionAll = kActionResume;
    FrmEx dialog(q.state, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QApplication::setActiveWindow(&dialog);
    QCOMPARE(dialog.focusWidget()->objectName(), QString("Command3"));
    if (!focusOn.isEmpty()) dialog.findChild<QPushButton*>(focusOn)->setFocus();

    QTest::keyClick(dialog.focusWidget(), Qt::Key(key));

    QVERIFY(!dialog.isVisible());
    QTEST(q.state.targetAction, "targetAction");
    QTEST(q.state.defaultActionAll, "defaultActionAll");
}

// The focused button wears a frame in its text's colour that the others do not.
void TestExistingTargetDialog::focusShows() {
    Question q(100, 50);
    FrmEx dialog(q.state, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* skip = dialog.findChild<QPushButton*>("Command3");
    const QImage focused = skip->grab().toImage();
    dialog.findChild<QPushButton*>("Command1")->setFocus();
    const QImage plain = skip->grab().toImage();

    const QColor frame = skip->palette().color(QPalette::ButtonText);
    auto framePixels = [&](const QImage& image) {
        int count = 0;
        const int y = 4 * int(image.devicePixelRatio());  // the frame's top line
        for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) == frame;
        return count;
    };
    QVERIFY2(framePixels(focused) > skip->width() / 4,
             qPrintable(QString::number(framePixels(focused))));
    QCOMPARE(framePixels(plain), 0);
}

void TestExistingTargetDialog::eachQuestionShowsItsFile() {
    CopyWindowFixture f;
    const QString a = f.AddSource("a.bin", 1000);
    const QString b = f.AddSource("b.bin", 2000);
    WriteTestFile(f.Target(a), "old a");
    // A partial file of two whole blocks: the second is the source's, as a resume checks.
    WriteTestFile(f.Target(b) + ".pt", QByteArray(512, 'p') + ReadTestFile(b).mid(512, 512));
    QStringList lines;
    WhileRunning answer([&] {
        if (auto* dialog = qobject_cast<FrmEx*>(QApplication::activeModalWidget())) {
            lines << Caption(*dialog, "Label2") << Caption(*dialog, "Label3");
            dialog->findChild<QPushButton*>("Command2")->click();  // resume
        }
        return false;
    });

    f.Command1()->click();

    // Each existing file is asked about under its own name: the complete target as it is.
    QCOMPARE(lines, QStringList({a + " - 1000 байт", f.Target(a) + " - 5 байт", b + " - 2000 байт",
                                 f.Target(b) + ".pt - 1024 байт"}));
    QVERIFY(f.Copied(a));
    // Resumed after the partial file's whole blocks: their bytes are kept, and only the last
    // is compared with the source.
    QCOMPARE(ReadTestFile(f.Target(b)), QByteArray(512, 'p') + ReadTestFile(b).mid(512));
}

QTEST_MAIN(TestExistingTargetDialog)
#include "test_existing_target_dialog.moc"
