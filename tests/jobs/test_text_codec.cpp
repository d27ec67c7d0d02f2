// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "jobs/text_codec.h"

#include <QStringDecoder>
#include <QtTest>

// Tests a decoder that reads bytes as UTF-8 when the whole input is well formed and as
// Windows-1251 otherwise. Qt Test feeds each row of decodes_data to decodes, while the last test
// holds the 1251 table against Qt's own.
class TestTextCodec : public QObject {
    Q_OBJECT
  private slots:
    void decodes_data();
    void decodes();
    void tableAgreesWithQtWhereQtHasTheCodePage();
};

void TestTextCodec::decodes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("ASCII") << QByteArray("C:\\dir\\a.txt") << QString("C:\\dir\\a.txt");
    QTest::newRow("UTF-8 Cyrillic")
        << QString::fromUtf8("Привет").toUtf8() << QString::fromUtf8("Привет");
    QTest::newRow("1251 Cyrillic")
        << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2") << QString::fromUtf8("Привет");
    QTest::newRow("1251 yo and numero") << QByteArray("\xA8\xB8\xB9") << QString::fromUtf8("Ёё№");
    QTest::newRow("1251 punctuation")
        << QByteArray("\x88\x96\x97\xAB\xBB") << QString::fromUtf8("€–—«»");
    QTest::newRow("1251 unassigned 0x98 kept") << QByteArray("a\x98") << QString("a") + QChar(0x98);
    QTest::newRow("byte-order mark kept")
        << QByteArray("\xEF\xBB\xBFx") << QString(QChar(0xFEFF)) + "x";
    // D0 9F alone would be П, but D1 lacks its second byte, so all three bytes are read as 1251,
    // not only the last.
    QTest::newRow("UTF-8 cut at the end reads as 1251")
        << QByteArray("\xD0\x9F\xD1") << QString::fromUtf8("РџС");
    // C0 AF would spell "/" in two bytes, which strict UTF-8 forbids.
    QTest::newRow("overlong form reads as 1251")
        << QByteArray("\xC0\xAF") << QString::fromUtf8("АЇ");
    QTest::newRow("encoded surrogate reads as 1251")
        << QByteArray("\xED\xA0\x80") << QString::fromUtf8("н\u00A0Ђ");
    // The length is given because a plain literal would end at the NUL.
    QTest::newRow("NUL kept") << QByteArray("a\0b", 3) << QString::fromUtf16(u"a\0b", 3);
}

void TestTextCodec::decodes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(DecodeUtf8Or1251(bytes), text);
}

void TestTextCodec::tableAgreesWithQtWhereQtHasTheCodePage() {
    QStringDecoder qt("windows-1251");
    if (!qt.isValid()) QSKIP("this Qt has no code page 1251 to compare with");
    QByteArray all;
    // 0x98 has no character in 1251, so decoders may differ on it; its own row above settles it as
    // U+0098.
    for (int b = 0x80; b <= 0xFF; ++b)
        if (b != 0x98) all.append(char(b));
    QCOMPARE(Decode1251(all), QString(qt.decode(all)));
}

QTEST_GUILESS_MAIN(TestTextCodec)
#include "test_text_codec.moc"
