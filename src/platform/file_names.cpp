// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "file_names.h"

#include <QByteArrayView>

namespace platform {
namespace {

constexpr char16_t kEscapeBase = 0xEF00;  // byte b (0x80..0xFF) <-> U+EF00 + b
constexpr char16_t kEscapeFirst = 0xEF80;
constexpr char16_t kEscapeLast = 0xEFFF;

bool IsEscape(QChar c) {
    return c.unicode() >= kEscapeFirst && c.unicode() <= kEscapeLast;
}

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Length of the well-formed UTF-8 sequence that starts at bytes[i] and its code point;
// 0 when the bytes there are no well-formed sequence (overlong forms, surrogates and
// values above U+10FFFF included).
int SequenceAt(const QByteArray& bytes, qsizetype i, char32_t* codePoint) {
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    int length = 0;
    char32_t value = 0, minimum = 0;
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (i + length > bytes.size()) return 0;
    for (int k = 1; k < length; ++k) {
        if (!IsContinuation(at(i + k))) return 0;
        value = (value << 6) | (at(i + k) & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *codePoint = value;
    return length;
}

void AppendEscaped(QString& out, const QByteArray& bytes, qsizetype from, int count) {
    for (int k = 0; k < count; ++k)
        out += QChar(char16_t(kEscapeBase + static_cast<unsigned char>(bytes[from + k])));
}

void AppendCodePoint(QString& out, char32_t cp) {
    if (QChar::requiresSurrogates(cp)) {
        out += QChar(QChar::highSurrogate(cp));
        out += QChar(QChar::lowSurrogate(cp));
    } else {
        out += QChar(char16_t(cp));
    }
}

QString DecodeWithEscapes(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        char32_t cp = 0;
        const int length = SequenceAt(bytes, i, &cp);
        if (length == 0) {
            AppendEscaped(out, bytes, i, 1);
            i += 1;
        } else if (cp >= kEscapeFirst && cp <= kEscapeLast) {
            AppendEscaped(out, bytes, i, length);
            i += length;
        } else {
            AppendCodePoint(out, cp);
            i += length;
        }
    }
    return out;
}

// Qt's decoder is exact for valid UTF-8 except for two things: it drops a leading byte
// order mark, and it cannot know the escape range (whose UTF-8 starts with EE BE or EE BF).
bool QtDecodesExactly(const QByteArray& bytes) {
    return QByteArrayView(bytes).isValidUtf8() && !bytes.startsWith("\xEF\xBB\xBF") &&
           !bytes.contains("\xEE\xBE") && !bytes.contains("\xEE\xBF");
}

}  // namespace

QString DecodeFileName(const QByteArray& bytes) {
    if (QtDecodesExactly(bytes)) return QString::fromUtf8(bytes);
    return DecodeWithEscapes(bytes);
}

QByteArray EncodeFileName(const QString& name) {
    qsizetype plainFrom = 0;
    QByteArray out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!IsEscape(name[i])) continue;
        out += QStringView(name).mid(plainFrom, i - plainFrom).toUtf8();
        out += char(name[i].unicode() - kEscapeBase);
        plainFrom = i + 1;
    }
    if (plainFrom == 0) return name.toUtf8();
    return out + QStringView(name).mid(plainFrom).toUtf8();
}

}  // namespace platform
