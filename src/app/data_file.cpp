#include "data_file.h"

#include <QFile>
#include <QSaveFile>

std::optional<QByteArray> ReadOrCreateFile(const QString& path) {
    QFile file(path);
    if (!file.exists()) {
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return std::nullopt;
        return QByteArray();
    }
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

bool SaveFileWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();  // the temporary file is dropped, the old file stays
        return false;
    }
    return file.commit();
}
