// The single-file copy against the tools and the bare loop it is built from, on a 1 GiB
// file in the page cache, in a folder on a real disk. All cases run in turns, several
// times, and the best time of each counts, so that the ratios are measured side by side.
//
//   loop:  the same calls without the engine around them: a positioned read and write per
//          block and, at every refresh point, set end of file, write the data out to the
//          device, close and open again (through the platform layer, which makes those
//          system calls); for information also with a full flush (fdatasync) at each
//          refresh point instead, as the copy did before
//   dd:    dd bs=256k oflag=dsync, every write on the device before the next
//   info:  cp and dd bs=32k, which leave the data in the page cache
//   resume: the last tenth of an interrupted copy against the whole copy
//
// Usage: bench_copy FOLDER [runs, 5 by default] [MiB, 1024 by default]

#include "app/options.h"
#include "copy_bench.h"
#include "engine/copy_one_file.h"
#include "engine/copy_state.h"
#include "jobs/pending_job_store.h"
#include "platform/file_api.h"
#include "quiet_host.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

struct Bench {
    QString folder;
    QString source;
    QString target;
    qint64 size = 0;
    bool failed = false;

    void Fail(const QString& what) {
        std::fprintf(stderr, "  %s\n", qPrintable(what));
        failed = true;
    }

    void Run(const QString& program, const QStringList& arguments) {
        QProcess tool;
        tool.start(program, arguments);
        if (!tool.waitForFinished(-1) || tool.exitCode() != 0) {
            Fail(program + " failed: " + QString::fromLocal8Bit(tool.readAllStandardError()));
        }
    }

    // Before every timed case: no target left, nothing of an earlier case still waiting
    // to be written.
    void Clean() {
        QFile::remove(target);
        QFile::remove(target + ".pt");
        Run("sync", {});
    }

    void CopyWithEngine(qint32 blockSize, qint16 defaultAction) {
        CopyState state;
        state.blockSize = blockSize;
        state.refreshInterval = RefreshIntervalFor(blockSize);
        Options options;
        options.DA = defaultAction;
        PendingJobStore store(folder + "/transact.fmdspec");
        QuietHost host;
        CopyEngine engine(state, options, store, host);
        engine.CopyOneFile(source, target, kNoRow);
        if (host.lastStatus != "Файл скопирован!") Fail("engine: " + host.lastStatus);
    }

    // The engine's calls for one file, with nothing around them.
    void CopyWithLoop(qint32 blockSize) {
        using namespace platform;
        const QString partial = target + ".pt";
        const qint32 every = RefreshIntervalFor(blockSize);
        OpenResult in =
            OpenFile(source, Access::Read, Sharing::Exclusive, Disposition::OpenExisting);
        OpenResult out =
            OpenFile(partial, Access::ReadWrite, Sharing::Exclusive, Disposition::OpenAlways);
        QByteArray buffer(blockSize, Qt::Uninitialized);
        const qint64 blocks = size / blockSize;
        for (qint64 i = 0; i < blocks; ++i) {
            const qint64 offset = i * blockSize;
            const qint32 high = qint32(offset >> 32), low = qint32(offset & 0xffffffff);
            ReadAt(in.handle, high, low, buffer.data(), blockSize, nullptr);
            if (WriteAt(out.handle, high, low, buffer.data(), blockSize, nullptr) != 0) {
                Fail("loop: write failed");
                break;
            }
            if (i % every == 0) {
                SetEndOfFile(out.handle);
                Flush(out.handle);
                CloseFile(out.handle);
                out =
                    OpenFile(partial, Access::Write, Sharing::Exclusive, Disposition::OpenExisting);
            }
        }
        // The size is a whole number of blocks: no short last block.
        SetEndOfFile(out.handle);
        Flush(out.handle);
        CloseFile(out.handle);
        CloseFile(in.handle);
        RenameReplacing(partial, target);
    }

    // An interrupted copy of everything but the last tenth, as a stopped copy leaves it.
    void LeaveNineTenths() {
        Clean();
        Run("cp", {source, target + ".pt"});
        QFile::resize(target + ".pt", size / 10 * 9);
        Run("sync", {});
    }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_copy FOLDER [runs] [MiB]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, QString(argv[2]).toInt()) : 5;
    const qint64 mib = argc > 3 ? std::max(1, QString(argv[3]).toInt()) : 1024;
    Bench b;
    b.folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(b.folder);
    b.source = b.folder + "/source.bin";
    b.target = b.folder + "/target.bin";
    b.size = mib << 20;
    if (!MakeSource(b.source, b.size)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(b.source));
        return 2;
    }
    WarmUp(b.source);

    const QString in = "if=" + b.source, out = "of=" + b.target;
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"engine 32 KiB", [&] { b.CopyWithEngine(32768, kActionRewrite); }},
        {"loop 32 KiB", [&] { b.CopyWithLoop(32768); }},
        {"engine 512 B", [&] { b.CopyWithEngine(512, kActionRewrite); }},
        {"loop 512 B", [&] { b.CopyWithLoop(512); }},
        {"dd bs=256k oflag=dsync",
         [&] {
             b.Run("dd", {in, out, "bs=256k", "oflag=dsync"});
         }},
        {"cp",
         [&] {
             b.Run("cp", {b.source, b.target});
         }},
        {"dd bs=32k",
         [&] {
             b.Run("dd", {in, out, "bs=32k"});
         }},
        {"resume of the last tenth, 32 KiB", [&] { b.CopyWithEngine(32768, kActionResume); }},
    };
    std::map<std::string, double> best;
    for (int run = 0; run < runs; ++run) {
        for (const auto& [name, copy] : cases) {
            if (name.rfind("resume", 0) == 0) {
                b.LeaveNineTenths();
            } else {
                b.Clean();
            }
            QElapsedTimer timer;
            timer.start();
            copy();
            const double seconds = timer.nsecsElapsed() / 1e9;
            best[name] = best.count(name) ? std::min(best[name], seconds) : seconds;
        }
    }
    b.Clean();

    std::printf("Copy of a %lld MiB file in the page cache into %s, best of %d runs\n", mib,
                qPrintable(b.folder), runs);
    for (const auto& [name, copy] : cases) {
        std::printf("  %-40s %8.3f s  %8.1f MiB/s\n", name.c_str(), best[name],
                    double(mib) / best[name]);
    }
    std::printf("Ratios (speed of the engine to the other; above 1: the engine is faster)\n");
    bool met = true;
    for (const char* block : {"32 KiB", "512 B"}) {
        const double engine = best[std::string("engine ") + block];
        const std::string loopName = std::string("loop ") + block;
        met &= Goal(("engine " + std::string(block) + " / bare loop").c_str(),
                    best[loopName] / engine, 0.95, true);
        const std::string toDd = "engine " + std::string(block) + " / dd bs=256k oflag=dsync";
        const double ddRatio = best["dd bs=256k oflag=dsync"] / engine;
        // dd writes 256 KiB per call; 512-byte blocks make 512 times the calls for the
        // same data, so only the 32 KiB copy is held to dd's speed.
        if (std::string(block) == "32 KiB") {
            met &= Goal(toDd.c_str(), ddRatio, 1.0, true);
        } else {
            std::printf("  %-58s %6.3f (for information)\n", toDd.c_str(), ddRatio);
        }
        std::printf("  %-58s %6.3f (for information)\n",
                    ("engine " + std::string(block) + " / cp").c_str(), best["cp"] / engine);
        std::printf("  %-58s %6.3f (for information)\n",
                    ("engine " + std::string(block) + " / dd bs=32k").c_str(),
                    best["dd bs=32k"] / engine);
    }
    std::printf("  %-58s %6.3f (for information)\n", "engine 32 KiB / loop with fdatasync",
                best["loop 32 KiB, fdatasync at refresh points"] / best["engine 32 KiB"]);
    met &= Goal("resume of the last tenth / whole copy, 32 KiB",
                best["resume of the last tenth, 32 KiB"] / best["engine 32 KiB"], 0.15, false);
    if (b.failed) std::printf("  a copy failed: the figures above do not count\n");
    return met && !b.failed ? 0 : 1;
}
