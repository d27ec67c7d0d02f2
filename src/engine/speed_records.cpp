// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "speed_records.h"

#include "app/data_file.h"
#include "engine/speed_numbers.h"
#include "jobs/text_codec.h"

#include <QRandomGenerator>
#include <QtEndian>

namespace {

constexpr qsizetype kMaxNameBytes = 0xFFFF;

// The UTF-8 bytes of name, cut back to a character boundary when they are more than a
// 16-bit count can say.
QByteArray NameBytes(const QString& name) {
    QByteArray bytes = name.toUtf8();
    if (bytes.size() <= kMaxNameBytes) return bytes;
    qsizetype cut = kMaxNameBytes;
    // A continuation byte (10xxxxxx) at the cut means a character would be split.
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;
    bytes.truncate(cut);
    return bytes;
}

template <typename T>
void AppendLittleEndian(QByteArray& out, T value) {
    char raw[sizeof(T)];
    qToLittleEndian(value, raw);
    out.append(raw, sizeof(T));
}

// Reads the file's fields in order; every read after the end of the bytes fails.
class FieldReader {
  public:
    explicit FieldReader(const QByteArray& bytes) : bytes_(bytes) {}

    bool ReadName(QString& name) {
        quint16 count = 0;
        if (!ReadNumber(count) || !Has(count)) return false;
        name = DecodeUtf8Or1251(bytes_.mid(at_, count));
        at_ += count;
        return true;
    }

    template <typename T>
    bool ReadNumber(T& value) {
        if (!Has(sizeof(T))) return false;
        value = qFromLittleEndian<T>(bytes_.constData() + at_);
        at_ += sizeof(T);
        return true;
    }

  private:
    bool Has(qsizetype count) const { return bytes_.size() - at_ >= count; }

    const QByteArray& bytes_;
    qsizetype at_ = 0;
};

}  // namespace

TopTable DefaultTopTable() {
    return {{{"user.dat", 5000},
             {"user.pwl", 2000},
             {"report.doc", 1000},
             {"config.sys", 500},
             {"autoexec.bat", 200}}};
}

QByteArray EncodeTopFile(const TopTable& table) {
    QByteArray out;
    for (const TopRow& row : table) {
        const QByteArray name = NameBytes(row.name);
        AppendLittleEndian(out, quint16(name.size()));
        out.append(name);
    }
    for (const TopRow& row : table) AppendLittleEndian(out, qint32(row.speed));
    return out;
}

TopTable DecodeTopFile(const QByteArray& bytes) {
    TopTable table;
    FieldReader reader(bytes);
    for (TopRow& row : table)
        if (!reader.ReadName(row.name)) return table;
    for (TopRow& row : table)
        if (!reader.ReadNumber(row.speed)) return table;
    return table;
}

QString TopSpeedCheckText(qint32 speed, qint32 factor) {
    const qint64 remainder = ((qint64(speed) % kCheckModulus) + kCheckModulus) % kCheckModulus;
    return "01" + QString::number(qint64(factor) * remainder);
}

SpeedRecords::SpeedRecords(SettingsStore settings, QString topFilePath)
    : settings_(std::move(settings)), topFilePath_(std::move(topFilePath)) {}

void SpeedRecords::LoadTopSpeed() {
    const double stored = LeadingNumber(settings_.Read("Top2", ""));
    topSpeed_ = RoundsIntoInt32(stored) ? RoundToInt32(stored) : 0;
}

void SpeedRecords::SaveTopSpeed(const QString& name, qint32 speed) {
    topSpeed_ = speed;
    const qint32 factor = QRandomGenerator::global()->bounded(1, kCheckFactorBound + 1);
    settings_.WriteAll({{"Top1", name},
                        {"Top2", QString::number(speed)},
                        {"Top3", TopSpeedCheckText(speed, factor)}});
}

void SpeedRecords::LoadTopFiles() {
    const std::optional<QByteArray> bytes = ReadOrCreateFile(topFilePath_);
    table_ = bytes ? DecodeTopFile(*bytes) : TopTable();
    if (table_[0].speed == 0) table_ = DefaultTopTable();
}

void SpeedRecords::RecordTopFile(const QString& name, qint32 speed) {
    // Until the entry is placed the source row is the row at the same position, and after
    // it one position behind, so the old last row is never reached once the entry is in.
    TopTable placed;
    qsizetype source = 0;
    bool entered = false;
    for (TopRow& row : placed) {
        if (!entered && speed > table_[source].speed) {
            row = {name, speed};
            entered = true;
        } else {
            row = table_[source++];
        }
    }
    table_ = placed;
    SaveTopFiles();
}

bool SpeedRecords::SaveTopFiles() const {
    return SaveFileWhole(topFilePath_, EncodeTopFile(table_));
}
