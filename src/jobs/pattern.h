// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

// The selection patterns of the job list and the file list:
//   ?          any one character
//   *          any run of characters, none included
//   #          one digit 0 to 9
//   [list]     one character of the list; [!list] one character not in it
// Inside a list "a-z" is the range by character code (the lower one must come first,
// "[z-a]" is invalid), a hyphen first or last stands for itself and "!" negates only as
// the first character, so "[?]", "[*]", "[#]" and "[[]" match those characters
// literally. "[]" is a list without characters: it matches no character, so a pattern
// holding it matches nothing; "[!]" matches any one character. "]" outside a list is an
// ordinary character; a "[" that is never closed makes the pattern invalid.
//
// The whole text must match the whole pattern, character by character by code; callers
// that want letters to match regardless of case lower-case both. Matching takes at most
// pattern length times text length steps, however many stars the pattern holds.
class Pattern {
  public:
    // No value for an invalid pattern.
    static std::optional<Pattern> Compile(const QString& pattern);

    bool Matches(const QString& text) const;

  private:
    struct Token {
        enum Kind { Literal, AnyOne, AnyRun, Digit, List } kind = Literal;
        uint ch = 0;  // Literal
        bool negated = false;
        QList<std::pair<uint, uint>> ranges;  // List: inclusive code ranges

        bool MatchesOne(uint c) const;
    };

    // Reads the list that starts after the "[" at from; returns the position after its
    // "]", or no value when the list is never closed or holds a reversed range.
    static std::optional<qsizetype> ReadList(const QList<uint>& pattern, qsizetype from,
                                             Token& list);

    QList<Token> tokens_;
};
