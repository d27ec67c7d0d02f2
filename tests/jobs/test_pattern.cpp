// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "jobs/pattern.h"

#include <QtTest>

// Checks a wildcard matcher through Pattern::Compile(), which yields an optional value, and
// Matches(), which has to cover the whole text rather than find a part of it. Qt Test pairs a slot
// with the _data slot named after it and runs it once per row, so a new case is one more newRow()
// line. The first table fixes what star, question mark, hash and bracket lists accept, and the
// second holds patterns that must not compile. The last slot has no table and guards the matching
// time on a long text.
class TestPattern : public QObject {
    Q_OBJECT
  private slots:
    void matches_data();
    void matches();
    void invalidPatterns_data();
    void invalidPatterns();
    void manyStarsOnALongTextAreQuick();
};

// The column names and types have to agree with the QFETCH lines in matches(), which look them up
// by name at run time.
void TestPattern::matches_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("match");

    // Callers lower-case both sides; the rows below are written the way they arrive.
    QTest::newRow("star suffix, upper-case row")
        << "*.txt" << QString("/d/a.TXT").toLower() << true;
    QTest::newRow("star suffix, other extension") << "*.txt"
                                                  << "/d/a.txt.bak" << false;
    // The star takes "/home/u/report ", the list takes the 7, and ".doc" is compared letter by
    // letter.
    QTest::newRow("star, digit list, .doc") << "*[0-9].doc"
                                            << "/home/u/report 7.doc" << true;
    QTest::newRow("star, digit list, letter") << "*[0-9].doc"
                                              << "/home/u/reportx.doc" << false;
    // Without a star nothing in the pattern can take up "/d/", so a bare file name does not find
    // the file in its folder.
    QTest::newRow("no star: whole path") << "a.txt"
                                         << "/d/a.txt" << false;
    QTest::newRow("no star: exact") << "/d/a.txt"
                                    << "/d/a.txt" << true;
    QTest::newRow("star alone, empty text") << "*"
                                            << "" << true;
    QTest::newRow("empty pattern, empty text") << ""
                                               << "" << true;
    QTest::newRow("empty pattern, text") << ""
                                         << "a" << false;
    QTest::newRow("question mark one character") << "a?c"
                                                 << "abc" << true;
    QTest::newRow("question mark not zero characters") << "a?c"
                                                       << "ac" << false;
    QTest::newRow("question mark not two") << "a?c"
                                           << "abbc" << false;
    QTest::newRow("question mark, Cyrillic") << "?.txt"
                                             << "ж.txt" << true;
    // U+1F600 fills two 16-bit units in a QString, so the text has four units but three
    // characters; the question mark has to take the pair as one.
    QTest::newRow("question mark, character beyond 16 bits") << "a?b"
                                                             << "a\U0001F600b" << true;
    QTest::newRow("hash digit") << "file#"
                                << "file7" << true;
    QTest::newRow("hash letter") << "file#"
                                 << "filex" << false;
    // U+0663 is a digit to Unicode and to QChar::isDigit(), so a matcher built on that call would
    // fail this row.
    QTest::newRow("hash not an Arabic-Indic digit") << "#"
                                                    << "\u0663" << false;
    QTest::newRow("list hit") << "[abc]"
                              << "b" << true;
    QTest::newRow("list miss") << "[abc]"
                               << "d" << false;
    QTest::newRow("range hit") << "[a-c]x"
                               << "bx" << true;
    // The ends are U+0430 and U+044F, and ж is U+0436, so it lies between them.
    QTest::newRow("range by code, Cyrillic") << "[а-я]"
                                             << "ж" << true;
    QTest::newRow("negated range hit") << "[!a-c]"
                                       << "d" << true;
    QTest::newRow("negated range miss") << "[!a-c]"
                                        << "b" << false;
    // An exclamation mark negates only directly after the opening bracket; here it is a list
    // member like the a before it.
    QTest::newRow("bang later is literal") << "[a!]"
                                           << "!" << true;
    QTest::newRow("bang later not negation") << "[a!]"
                                             << "b" << false;
    QTest::newRow("literal star") << "a[*]"
                                  << "a*" << true;
    QTest::newRow("literal star is not a run") << "a[*]"
                                               << "ab" << false;
    QTest::newRow("literal question mark") << "[?]"
                                           << "?" << true;
    QTest::newRow("literal question mark only") << "[?]"
                                                << "x" << false;
    QTest::newRow("literal hash") << "[#]1"
                                  << "#1" << true;
    QTest::newRow("literal hash only") << "[#]"
                                       << "1" << false;
    QTest::newRow("literal bracket") << "[[]x"
                                     << "[x" << true;
    QTest::newRow("bracket inside a list is plain") << "[a[b]"
                                                    << "[" << true;
    QTest::newRow("closing bracket outside") << "a]"
                                             << "a]" << true;
    // The first closing bracket ends the list and the second stands for itself, so the pattern
    // takes exactly two characters.
    QTest::newRow("closing bracket after list") << "[a]]"
                                                << "a]" << true;
    QTest::newRow("hyphen last") << "[a-]"
                                 << "-" << true;
    QTest::newRow("hyphen last, letter") << "[a-]"
                                         << "a" << true;
    QTest::newRow("hyphen last, no range") << "[a-]"
                                           << "b" << false;
    QTest::newRow("hyphen first") << "[-a]"
                                  << "-" << true;
    // The 0 is code 0x30, between the hyphen (0x2D) and a (0x61), so it would match if the hyphen
    // were taken as the start of a range.
    QTest::newRow("hyphen first, no range") << "[-a]"
                                            << "0" << false;
    // Read as a range from ! (0x21) to a (0x61), the list would hold the hyphen and match it. Read
    // as a negation, it excludes the hyphen and a.
    QTest::newRow("hyphen after bang") << "[!-a]"
                                       << "-" << false;
    QTest::newRow("hyphen alone") << "[-]"
                                  << "-" << true;
    // A closing bracket directly after the opening one ends the list at once and is not a member.
    // Such a list still needs a character but accepts none, so the pattern compiles and cannot
    // match.
    QTest::newRow("empty list matches no character") << "a[]"
                                                     << "a" << false;
    QTest::newRow("empty list, one character") << "a[]"
                                               << "ab" << false;
    QTest::newRow("negated empty list, any character") << "[!]"
                                                       << "x" << true;
    QTest::newRow("negated empty list needs one") << "[!]"
                                                  << "" << false;
    QTest::newRow("stars around") << "*photos*"
                                  << "/d/photos/2004/a.jpg" << true;
    QTest::newRow("star backtracking") << "*a*b*c"
                                       << "xxaxxbxxbxxc" << true;
    QTest::newRow("star backtracking miss") << "*a*b*c"
                                            << "xxaxxbxxbxx" << false;
    // With an empty star the a fits but b meets the second a, so the matcher has to go back and
    // let the star take one character.
    QTest::newRow("star then fixed tail") << "*ab"
                                          << "aab" << true;
    QTest::newRow("case is the caller's") << "*.txt"
                                          << "A.TXT" << false;
}

void TestPattern::matches() {
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, match);
    // Every pattern in the table has to compile, the empty one and "a[]" included. QVERIFY leaves
    // the slot on an empty optional, so the dereference below is not reached without a value.
    const std::optional<Pattern> compiled = Pattern::Compile(pattern);
    QVERIFY(compiled);
    QCOMPARE(compiled->Matches(text), match);
}

void TestPattern::invalidPatterns_data() {
    QTest::addColumn<QString>("pattern");
    QTest::newRow("unclosed") << "*[abc";
    QTest::newRow("bracket alone") << "[";
    QTest::newRow("negated unclosed") << "a[!";
    // The range runs from 0x7A down to 0x61. It is refused at compile time instead of becoming a
    // list that accepts nothing.
    QTest::newRow("reversed range") << "[z-a]";
}

void TestPattern::invalidPatterns() {
    QFETCH(QString, pattern);
    QVERIFY(!Pattern::Compile(pattern));
}

void TestPattern::manyStarsOnALongTextAreQuick() {
    // Exponential backtracking would never finish this; the matcher takes a few million
    // steps at most.
    const std::optional<Pattern> compiled = Pattern::Compile(QString("*a").repeated(200) + "*b");
    QVERIFY(compiled);
    // The text has no b, so each way of sharing the letters among the stars fails in the end.
    // About 200 star groups times 20,000 positions gives the 4 million steps that a matcher
    // without nested retries needs.
    const QString text = QString(20000, 'a');
    QVERIFY(!compiled->Matches(text));
    // Here 200 letters go to the "*a" groups, the last star takes the other 19,800, and the added
    // b ends the match.
    QVERIFY(compiled->Matches(text + "b"));
}

QTEST_GUILESS_MAIN(TestPattern)
#include "test_pattern.moc"
