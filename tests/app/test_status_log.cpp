// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/status_log.h"

#include <QRegularExpression>
#include <QtTest>

namespace {
// The status line of a window, as far as the log sees it.
class RecordingLine : public StatusLine {
  public:
    void SetStatusCaption(const QString& text) override { captions.append(text); }
    QStringList captions;
};
}  // namespace

class TestStatusLog : public QObject {
    Q_OBJECT
  private slots:
    void reportLineFormat();
    void messagesAppendLinesInCallOrder();
    void worksWithoutAStatusLine();
};

void TestStatusLog::reportLineFormat() {
    QCOMPARE(StatusLog::ReportLine("14:03:59", QString::fromUtf8("Файл скопирован!")),
             QString::fromUtf8("[14:03:59] Файл скопирован!\r\n"));
    QCOMPARE(StatusLog::ReportLine("00:00:00", ""), QString("[00:00:00] \r\n"));
}

void TestStatusLog::messagesAppendLinesInCallOrder() {
    RecordingLine line;
    StatusLog log(&line);
    log.ReportText() = "earlier\r\n";
    // Two messages in one second: both lines, same stamp, in call order. Retried when the
    // clock happened to pass a full second between the two calls.
    QStringList lines;
    for (int attempt = 0; attempt < 5; ++attempt) {
        log.ReportText() = "earlier\r\n";
        log.ShowStatus(QString::fromUtf8("Файл скопирован!"));
        log.ShowStatus("second");
        lines = log.ReportText().split("\r\n");
        if (lines.size() == 4 && lines[1].left(10) == lines[2].left(10)) break;
    }
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QString("earlier"));
    const QRegularExpression stamp("^\\[([01]\\d|2[0-3]):[0-5]\\d:[0-5]\\d\\] ");
    QVERIFY2(stamp.match(lines[1]).hasMatch(), qPrintable(lines[1]));
    QVERIFY2(stamp.match(lines[2]).hasMatch(), qPrintable(lines[2]));
    QCOMPARE(lines[1].mid(11), QString::fromUtf8("Файл скопирован!"));
    QCOMPARE(lines[2].mid(11), QString("second"));
    QCOMPARE(lines[1].left(10), lines[2].left(10));
    QCOMPARE(lines[3], QString());  // the report ends with CR LF
    QCOMPARE(line.captions.last(), QString("second"));
    QCOMPARE(line.captions.at(line.captions.size() - 2), QString::fromUtf8("Файл скопирован!"));
}

void TestStatusLog::worksWithoutAStatusLine() {
    StatusLog log;
    log.ShowStatus("text");
    QVERIFY(log.ReportText().endsWith("] text\r\n"));
}

QTEST_GUILESS_MAIN(TestStatusLog)
#include "test_status_log.moc"
