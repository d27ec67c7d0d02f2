// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Builds pending-job store files byte by byte, independently of the store's own writer,
// so that tests can state the exact bytes a store must hold.

#include <QByteArray>
#include <QList>
#include <QtEndian>

inline QByteArray Le32(quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

inline QByteArray Le16(quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 2);
}

// One array in the one-dimension form: 01 00, element count, lower bound 0, the texts.
inline QByteArray ArrayBytes(const QList<QByteArray>& texts) {
    QByteArray out = Le16(1) + Le32(quint32(texts.size())) + Le32(0);
    for (const QByteArray& text : texts) out += Le16(quint16(text.size())) + text;
    return out;
}

// A whole store: jobCount, reserved, then both arrays with their empty element 0.
inline QByteArray StoreBytes(const QList<QByteArray>& sources, const QList<QByteArray>& targets,
                             quint32 reserved = 0) {
    return Le32(quint32(sources.size())) + Le32(reserved) +
           ArrayBytes(QList<QByteArray>{""} + sources) +
           ArrayBytes(QList<QByteArray>{""} + targets);
}

// The 32-byte empty form.
inline QByteArray EmptyStoreBytes(quint32 reserved = 0) {
    return StoreBytes({}, {}, reserved);
}
