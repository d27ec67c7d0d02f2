// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/rescue_map.h"

#include "app/app_context.h"
#include "app/command_text.h"
#include "app/data_file.h"
#include "platform/file_api.h"

#include <QByteArrayView>
#include <algorithm>
#include <array>
#include <limits>

namespace {

using Area = RescueMap::Area;
using Status = RescueMap::Status;

// A map of a badly damaged disc has many areas, but never this many bytes of them; a larger
// file is something else that happens to carry the map's name.
constexpr qint64 kLargestMapFile = 64 << 20;

bool IsFailed(Status status) {
    return status == Status::Bad || status == Status::NonTrimmed || status == Status::NonScraped;
}

bool IsAreaStatus(char c) {
    return c == '?' || c == '*' || c == '/' || c == '-' || c == '+';
}

// The status characters of the current-position line: the phase ddrescue was in.
bool IsPhaseStatus(char c) {
    return IsAreaStatus(c) || c == 'F' || c == 'G';
}

QByteArray Hex(qint64 value) {
    return "0x" + QByteArray::number(value, 16).toUpper().rightJustified(8, '0');
}

// The command line goes into a comment; a line break in a file name would end the comment
// and make the rest of the name a line of the map.
QByteArray CommentText(const QString& text) {
    QString clean = text;
    for (QChar& c : clean) {
        if (c.category() == QChar::Other_Control) c = '?';
    }
    return clean.toUtf8();
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The line without its comment: '#' at the start of a line or after a blank starts one.
QByteArrayView WithoutComment(QByteArrayView line) {
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '#' && (i == 0 || IsBlank(line[i - 1]))) return line.first(i);
    }
    return line;
}

std::vector<QByteArrayView> Words(QByteArrayView line) {
    std::vector<QByteArrayView> words;
    qsizetype i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        const qsizetype start = i;
        while (i < line.size() && !IsBlank(line[i])) ++i;
        if (i > start) words.push_back(line.sliced(start, i - start));
    }
    return words;
}

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// A non-negative integer written as a C++ integer constant: decimal, octal with a leading
// 0, or hexadecimal with 0x. False when it is anything else or does not fit 63 bits.
bool ParseNumber(QByteArrayView word, qint64* value, bool decimalOnly = false) {
    int base = 10;
    if (!decimalOnly && word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        base = 16;
        word = word.sliced(2);
    } else if (!decimalOnly && word.size() > 1 && word[0] == '0') {
        base = 8;
        word = word.sliced(1);
    }
    if (word.isEmpty()) return false;
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qint64 v = 0;
    for (char c : word) {
        const int digit = DigitValue(c);
        if (digit >= base || v > (kMax - digit) / base) return false;
        v = v * base + digit;
    }
    *value = v;
    return true;
}

bool IsSingleChar(QByteArrayView word, bool (*allowed)(char)) {
    return word.size() == 1 && allowed(word[0]);
}

// "0x00120000 ? 1": a position, the phase, and the pass (a positive decimal number, left
// out by old versions of ddrescue).
bool IsCurrentPositionLine(const std::vector<QByteArrayView>& words) {
    qint64 number = 0;
    if (words.size() < 2 || words.size() > 3) return false;
    if (!ParseNumber(words[0], &number) || !IsSingleChar(words[1], IsPhaseStatus)) return false;
    return words.size() == 2 || (ParseNumber(words[2], &number, true) && number > 0 &&
                                 number <= std::numeric_limits<int>::max());
}

MapReadResult Problem(MapProblem problem, int line) {
    MapReadResult result;
    result.problem = problem;
    result.line = line;
    return result;
}

// Reads one area line; its problem when it is not one, else None with the area set.
MapProblem ReadArea(const std::vector<QByteArrayView>& words, Area* area) {
    if (words.size() != 3) return MapProblem::NotAMap;
    if (!ParseNumber(words[0], &area->position) || !ParseNumber(words[1], &area->size) ||
        area->size > std::numeric_limits<qint64>::max() - area->position) {
        return MapProblem::BadNumber;
    }
    if (!IsSingleChar(words[2], IsAreaStatus)) return MapProblem::BadStatus;
    if (area->size == 0) return MapProblem::EmptyArea;
    area->status = Status(words[2][0]);
    return MapProblem::None;
}

// Where the next area must start, given the one above it.
MapProblem CheckOrder(const Area& above, const Area& next) {
    if (next.position < above.position) return MapProblem::Unordered;
    if (next.position < above.end()) return MapProblem::Overlapping;
    if (next.position > above.end()) return MapProblem::Gap;
    return MapProblem::None;
}

}  // namespace

RescueMap::RescueMap(qint64 fileSize) : fileSize_(std::max<qint64>(fileSize, 0)) {
    if (fileSize_ > 0) areas_.push_back({0, fileSize_, Status::NonTried});
}

void RescueMap::Mark(qint64 position, qint64 size, Status status) {
    const qint64 start = std::max<qint64>(position, 0);
    const qint64 end = std::min(position + std::max<qint64>(size, 0), fileSize_);
    if (start >= end) return;
    // The areas holding the first and the last byte; every area between them is replaced.
    const auto areaOf = [this](qint64 offset) {
        return std::upper_bound(areas_.begin(), areas_.end(), offset,
                                [](qint64 o, const Area& a) { return o < a.position; }) -
               areas_.begin() - 1;
    };
    const std::size_t first = std::size_t(areaOf(start));
    const std::size_t last = std::size_t(areaOf(end - 1));
    const Area before = areas_[first];
    const Area after = areas_[last];
    std::array<Area, 3> pieces;
    std::size_t count = 0;
    if (before.position < start)
        pieces[count++] = {before.position, start - before.position, before.status};
    pieces[count++] = {start, end - start, status};
    if (after.end() > end) pieces[count++] = {end, after.end() - end, after.status};

    areas_.erase(areas_.begin() + first, areas_.begin() + last + 1);
    areas_.insert(areas_.begin() + first, pieces.begin(), pieces.begin() + count);
    // Only the new pieces and their two neighbours can have met an area of their status.
    const std::size_t low = first > 0 ? first - 1 : 0;
    for (std::size_t k = std::min(first + count, areas_.size() - 1); k > low; --k) {
        if (areas_[k - 1].status == areas_[k].status) {
            areas_[k - 1].size += areas_[k].size;
            areas_.erase(areas_.begin() + k);
        }
    }
}

QList<Area> RescueMap::BadAreas() const {
    QList<Area> bad;
    for (const Area& area : areas_) {
        if (IsFailed(area.status)) bad << area;
    }
    return bad;
}

QList<Area> RescueMap::UnfinishedAreas() const {
    QList<Area> unfinished;
    for (const Area& area : areas_) {
        if (area.status != Status::Copied) unfinished << area;
    }
    return unfinished;
}

qint64 RescueMap::BadBytes() const {
    qint64 bytes = 0;
    for (const Area& area : areas_) {
        if (IsFailed(area.status)) bytes += area.size;
    }
    return bytes;
}

qint64 RescueMap::BadBlocks(qint64 blockSize) const {
    if (blockSize <= 0) return 0;
    qint64 blocks = 0;
    qint64 nextUncounted = 0;  // two failed areas may share a block
    for (const Area& area : areas_) {
        if (!IsFailed(area.status)) continue;
        const qint64 first = std::max(area.position / blockSize, nextUncounted);
        const qint64 last = (area.end() - 1) / blockSize;
        if (last >= first) blocks += last - first + 1;
        nextUncounted = std::max(nextUncounted, last + 1);
    }
    return blocks;
}

bool RescueMap::IsComplete() const {
    return std::all_of(areas_.begin(), areas_.end(),
                       [](const Area& a) { return a.status == Status::Copied; });
}

qint64 RescueMap::FirstUntried() const {
    const auto untried = std::find_if(areas_.begin(), areas_.end(),
                                      [](const Area& a) { return a.status == Status::NonTried; });
    return untried == areas_.end() ? fileSize_ : untried->position;
}

QByteArray RescueMap::ToText(const QStringList& commandLine) const {
    // ddrescue resumes at the first area not tried yet; a map with none is finished.
    const qint64 untried = FirstUntried();
    const bool finished = untried == fileSize_;
    QByteArray text;
    text += "# Mapfile. Created by Ferrymax version " + VersionText().toUtf8() + "\n";
    text += "# Command line: " + CommentText(JoinArguments(commandLine)) + "\n";
    text += "# current_pos  current_status  current_pass\n";
    text += Hex(finished ? 0 : untried) + "     " + (finished ? '+' : '?') + "               1\n";
    text += "#      pos        size  status\n";
    for (const Area& area : areas_) {
        text += Hex(area.position) + "  " + Hex(area.size) + "  " + char(area.status) + "\n";
    }
    return text;
}

bool RescueMap::Save(const QString& path, const QStringList& commandLine) const {
    // The save renames a new file over the name; a planted link would make it write
    // wherever the link points instead.
    if (platform::IsLink(path)) return false;
    return SaveFileWhole(path, ToText(commandLine));
}

MapReadResult ParseRescueMap(const QByteArray& text, qint64 fileSize) {
    bool positionLineSeen = false;
    std::vector<Area> areas;
    int lineNumber = 0;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0) end = text.size();
        const QByteArrayView line = QByteArrayView(text).sliced(start, end - start);
        start = end + 1;
        ++lineNumber;
        const std::vector<QByteArrayView> words = Words(WithoutComment(line));
        if (words.empty()) continue;
        if (!positionLineSeen) {
            if (!IsCurrentPositionLine(words)) return Problem(MapProblem::NotAMap, lineNumber);
            positionLineSeen = true;
            continue;
        }
        Area area;
        MapProblem problem = ReadArea(words, &area);
        if (problem == MapProblem::None && areas.empty() && area.position != 0) {
            problem = MapProblem::Gap;
        }
        if (problem == MapProblem::None && !areas.empty()) problem = CheckOrder(areas.back(), area);
        if (problem != MapProblem::None) return Problem(problem, lineNumber);
        areas.push_back(area);
    }
    if (!positionLineSeen) return Problem(MapProblem::NotAMap, 0);
    const qint64 extent = areas.empty() ? 0 : areas.back().end();
    if (extent != fileSize) {
        MapReadResult result = Problem(MapProblem::OtherSize, 0);
        result.extent = extent;
        result.fileSize = fileSize;
        return result;
    }
    MapReadResult result;
    result.fileSize = fileSize;
    result.map = RescueMap(fileSize);
    for (const Area& area : areas) result.map.Mark(area.position, area.size, area.status);
    return result;
}

MapReadResult LoadRescueMap(const QString& path, qint64 fileSize) {
    platform::OpenResult opened =
        platform::OpenFile(path, platform::Access::Read, platform::Sharing::DenyWrite,
                           platform::Disposition::OpenExisting, platform::Links::Refuse);
    if (opened.error == platform::kErrFileNotFound || opened.error == platform::kErrPathNotFound) {
        return Problem(MapProblem::Missing, 0);
    }
    if (opened.error != platform::kErrNone) {
        platform::CloseFile(opened.handle);
        return Problem(MapProblem::Unreadable, 0);
    }
    const qint64 size = platform::SizeOfHandle(opened.handle);
    QByteArray text;
    MapProblem problem = size < 0 ? MapProblem::Unreadable : MapProblem::None;
    if (size > kLargestMapFile) problem = MapProblem::TooLarge;
    if (problem == MapProblem::None) {
        text.resize(size);
        qint32 done = 0;
        if (platform::ReadAt(opened.handle, 0, 0, text.data(), qint32(size), &done) !=
            platform::kErrNone) {
            problem = MapProblem::Unreadable;
        }
        text.truncate(done);
    }
    platform::CloseFile(opened.handle);
    if (problem != MapProblem::None) return Problem(problem, 0);
    return ParseRescueMap(text, fileSize);
}

QString MapReadResult::Reason() const {
    const QString where = line > 0 ? " (строка " + QString::number(line) + ")" : QString();
    switch (problem) {
        case MapProblem::None:
            return QString();
        case MapProblem::Missing:
            return "карты нет";
        case MapProblem::Unreadable:
            return "карта не читается";
        case MapProblem::TooLarge:
            return "файл слишком велик для карты";
        case MapProblem::NotAMap:
            return "это не карта ddrescue" + where;
        case MapProblem::BadNumber:
            return "неверное число" + where;
        case MapProblem::BadStatus:
            return "неверное состояние области" + where;
        case MapProblem::EmptyArea:
            return "область нулевого размера" + where;
        case MapProblem::Unordered:
            return "области не по порядку" + where;
        case MapProblem::Overlapping:
            return "области перекрываются" + where;
        case MapProblem::Gap:
            return "между областями пропуск" + where;
        case MapProblem::OtherSize:
            return "карта для другого размера: " + QString::number(extent) + " байт вместо " +
                   QString::number(fileSize);
    }
    return QString();
}
