// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "directive_file.h"

#include "app/blank_trim.h"
#include "app/options.h"
#include "jobs/job_list.h"
#include "jobs/pending_job_store.h"
#include "jobs/text_codec.h"
#include "platform/file_api.h"
#include "platform/file_names.h"

#include <QByteArrayView>
#include <QFile>

namespace {

// Longer lines are cut here: no path is that long, and a file without line ends (a binary
// or a damaged file) must not be read into memory whole.
constexpr qsizetype kMaxLineBytes = 1 << 20;
constexpr qint64 kChunkBytes = 64 * 1024;

// Removes an incomplete UTF-8 sequence left at the end of a line that was cut, so that
// the rest of the line still reads as UTF-8.
void DropCutCharacter(QByteArray* line) {
    for (qsizetype back = 1; back <= 3 && back <= line->size(); ++back) {
        const auto byte = static_cast<unsigned char>(line->at(line->size() - back));
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        if (length > back) line->chop(back);
        return;
    }
}

// The lines of a file, read in chunks.
class LineSource {
  public:
    explicit LineSource(QFile& file) : file_(file) {}

    // The next line without its line end; false at the end of the file or on an error.
    bool Next(QByteArray* line) {
        line->clear();
        bool cut = false;
        bool any = false;
        for (;;) {
            if (pos_ == chunk_.size() && !Refill()) break;
            if (skipLf_) {
                skipLf_ = false;
                if (chunk_[pos_] == '\n') {
                    ++pos_;
                    continue;
                }
            }
            any = true;
            const qsizetype end = LineEndFrom(pos_);
            Append(line, end, &cut);
            if (end == chunk_.size()) {
                pos_ = end;
                continue;
            }
            skipLf_ = chunk_[end] == '\r';
            pos_ = end + 1;
            break;
        }
        if (cut) DropCutCharacter(line);
        return any;
    }

  private:
    bool Refill() {
        chunk_ = file_.read(kChunkBytes);
        pos_ = 0;
        return !chunk_.isEmpty();
    }

    qsizetype LineEndFrom(qsizetype from) const {
        const char* data = chunk_.constData();
        for (qsizetype i = from; i < chunk_.size(); ++i)
            if (data[i] == '\r' || data[i] == '\n') return i;
        return chunk_.size();
    }

    void Append(QByteArray* line, qsizetype end, bool* cut) const {
        const qsizetype room = kMaxLineBytes - line->size();
        const qsizetype count = end - pos_;
        if (count > room) *cut = true;
        line->append(chunk_.constData() + pos_, qMin(count, room));
    }

    QFile& file_;
    QByteArray chunk_;
    qsizetype pos_ = 0;
    bool skipLf_ = false;  // the last line ended at a CR: an LF right after it belongs to it
};

qint16 DefaultActionNamed(const QString& argument) {
    const QString name = argument.toLower();
    if (name == QLatin1String("rewrite")) return kActionRewrite;
    if (name == QLatin1String("resume")) return kActionResume;
    if (name == QLatin1String("skip")) return kActionSkip;
    return kActionAsk;
}

// The lines that do nothing; the "=0" forms do not clear a flag set earlier either.
bool IsNoOperation(const QString& command) {
    return command.isEmpty() || command == QLatin1String("copy=0") ||
           command == QLatin1String("breakiflistexist=0") ||
           command == QLatin1String("closeonexit=0") || command == QLatin1String("no");
}

// The directives whose argument is a file or folder path.
bool TakesPath(const QString& command) {
    return command == QLatin1String("addfile") || command == QLatin1String("addfileunchecked") ||
           command == QLatin1String("out");
}

bool Exists(const QString& path) {
    return platform::FileState(path) == 1 || platform::IsFolder(path);
}

// A line is UTF-8; bytes that are no valid UTF-8 are code page 1251 (files of the Windows
// edition), unless the path they carry, taken byte for byte, names an existing file or
// folder: the file system holds such names too (an old archive's Latin-1 names), and only
// the bytes themselves reach them.
DirectiveLine ReadLine(const QByteArray& bytes) {
    if (!QByteArrayView(bytes).isValidUtf8()) {
        const DirectiveLine exact = ParseTwo(platform::DecodeFileName(bytes));
        if (TakesPath(exact.command) && Exists(exact.argument)) return exact;
    }
    return ParseTwo(DecodeUtf8Or1251(bytes));
}

// Editors that save "UTF-8 with BOM" put these three bytes before the first line.
void SkipByteOrderMark(QByteArray* firstLine) {
    if (firstLine->startsWith("\xEF\xBB\xBF")) firstLine->remove(0, 3);
}

}  // namespace

DirectiveLine ParseTwo(const QString& line) {
    const QString trimmed = TrimBlanks(line);
    const qsizetype blank = trimmed.indexOf(' ');
    if (blank < 0) return {trimmed.toLower(), QString()};
    return {trimmed.left(blank).toLower(), trimmed.mid(blank + 1)};
}

DirectiveReader::DirectiveReader(DirectiveHost& host, JobList& jobs, PendingJobStore& store,
                                 LoadRequests& requests)
    : host_(host), jobs_(jobs), store_(store), requests_(requests) {}

void DirectiveReader::ParseLine(const QString& command, const QString& argument) {
    const QString c = command.toLower();
    if (c == QLatin1String("addfile")) {
        jobs_.AddJob(argument, -1, JobList::AddTicked);
    } else if (c == QLatin1String("addfileunchecked")) {
        jobs_.AddJob(argument, -1, JobList::AddUnticked);
    } else if (c == QLatin1String("setdefaultaction")) {
        host_.SetDefaultAction(DefaultActionNamed(argument));
    } else if (c == QLatin1String("setblocksize")) {
        requests_.NewBlock = argument;
    } else if (c == QLatin1String("message")) {
        host_.ShowStatus(argument);
    } else if (c == QLatin1String("breakiflistexist=1")) {
        requests_.BreakOn = true;
    } else if (c == QLatin1String("closeonexit=1")) {
        requests_.CloseOn = true;
    } else if (c == QLatin1String("copy=1")) {
        requests_.CopyOn = true;
    } else if (c == QLatin1String("out")) {
        if (argument.contains(QChar(0)))
            host_.ShowStatus(QStringLiteral("Имя с нулевым байтом, папка не принята: ") +
                             QString(argument).replace(QChar(0), "\\0"));
        else
            host_.SetTargetFolder(argument);
    } else if (!IsNoOperation(c)) {
        host_.ShowStatus(QStringLiteral("!Uniknown directive: ") + c);
    }
}

void DirectiveReader::ParseFile(const QString& fileName) {
    // Only a regular file is read: opening a pipe would wait for a writer for ever.
    if (platform::FileState(fileName) != 1) return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return;
    const StoreBatch batch(store_);
    LineSource lines(file);
    QByteArray bytes;
    for (bool first = true; lines.Next(&bytes); first = false) {
        if (first) SkipByteOrderMark(&bytes);
        const DirectiveLine line = ReadLine(bytes);
        ParseLine(line.command, line.argument);
        if (requests_.BreakOn && jobs_.listPrefilled) {
            requests_.CopyOn = false;
            requests_.CloseOn = false;
            return;
        }
    }
}
