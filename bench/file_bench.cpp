// The long operations on a large file through the real dialog (its buttons, its transfer loop
// and progress window, the grid's keys and paint), each beside the fastest plain way measured
// in the same run on the same random bytes:
//   - Load (the Load button until the bytes are painted) with nothing held (after New) and with
//     the previous buffer held, each warm and with the file out of the page cache, against one
//     pread thread per core into fresh huge-page-advised memory, run in a fresh process after an
//     idle pause (in this process it would reuse memory just freed, which flatters it);
//   - Find of 6 bytes that sit at the end (Ctrl+F from the start until the match is painted)
//     against memmem over 2 MiB blocks handed out from a shared counter, one thread per core,
//     plus the one repaint that shows the match (measured below: at 64 MiB the paint is a third
//     of the work, which a bare memmem would leave out);
//   - Save after a one-byte edit against the better of O_DIRECT and buffered writes, each with
//     fsync, a rename and the folder's fsync, into a new file of the same folder, run after a
//     pause once everything before it is flushed and freed;
//   - Ctrl+End and its repaint against one repaint of the same viewport;
//   - the peak memory of Load while the previous buffer is held, and of Find and Save, against
//     the buffers plus 64 MiB.
// Each side is the best of several runs, the two sides' runs taking turns. On a display (DISPLAY
// set) the dialog is on screen and a paint counts once the server has it; otherwise offscreen. Only
// the file name is given by script instead of the file dialog. Usage: bench_file_bench [size in
// MiB, default 1024] [folder, default /tmp]
#include "BenchSupport.h"
#include "app/DemoApp.h"
#include "bytegrid/gui/GridView.h"
#include "dialog/DemoDlg.h"
#include "platform/afx/PromptSeam.h"
#include "platform/win/WidgetWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <fcntl.h>
#include <sched.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using bench::Clock;
using bench::onEachThread;
using bench::seconds;

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kHugePage = 2 * kMiB;
constexpr char kNeedle[] = "\x5A\xA5"
                           "need"; // the text Find is given below
constexpr std::size_t kNeedleSize = 6;

double best(int runs, const std::function<double()>& f) {
    double result = 1e30;
    for (int i = 0; i < runs; ++i) {
        result = std::min(result, f());
    }
    return result;
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench_file_bench: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

void check(bool ok, const std::string& what) {
    if (!ok) {
        fail(what);
    }
}

unsigned cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return static_cast<unsigned>(CPU_COUNT(&set));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

long statusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
        }
    }
    return -1;
}

void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

long compactStalls() {
    std::ifstream in("/proc/vmstat");
    std::string name;
    long value = 0;
    while (in >> name >> value) {
        if (name == "compact_stall") {
            return value;
        }
    }
    return -1;
}

// [begin, end) of slice i of n over size bytes, on huge-page edges.
std::pair<std::size_t, std::size_t> slice(std::size_t size, unsigned i, unsigned n) {
    const std::size_t pages = (size + kHugePage - 1) / kHugePage;
    const std::size_t begin = std::min(size, pages * i / n * kHugePage);
    const std::size_t end = std::min(size, pages * (i + 1) / n * kHugePage);
    return {begin, end};
}

void* freshHugeMemory(std::size_t size) {
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    check(p != MAP_FAILED, "mmap");
    ::madvise(p, size, MADV_HUGEPAGE);
    return p;
}

// The Load limit's own work: open, fresh huge-page-advised memory, one pread thread per core.
double loadInThisProcess(const std::string& path, std::size_t size, unsigned threads) {
    void* p = nullptr;
    const double t = seconds([&] {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        check(fd >= 0, "open " + path);
        p = freshHugeMemory(size);
        std::atomic<bool> ok{true};
        onEachThread(threads, [&](unsigned i) {
            auto [at, end] = slice(size, i, threads);
            while (at < end) {
                const ssize_t n =
                    ::pread(fd, static_cast<char*>(p) + at, end - at, static_cast<off_t>(at));
                if (n <= 0) {
                    ok = false;
                    return;
                }
                at += static_cast<std::size_t>(n);
            }
        });
        check(ok, "pread " + path);
        ::close(fd);
    });
    ::munmap(p, size);
    return t;
}

// The Load limit, run in a fresh process after an idle pause: in this one it would reuse the
// memory just freed, which a user's Load into fresh memory does not get.
double loadLimit(const std::string& path, std::size_t size, unsigned threads) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string command = "/proc/" + std::to_string(::getpid()) + "/exe --load-limit '" +
                                path + "' " + std::to_string(size) + " " + std::to_string(threads);
    FILE* child = ::popen(command.c_str(), "r");
    check(child != nullptr, "popen");
    double t = 0;
    const bool read = std::fscanf(child, "%lf", &t) == 1;
    check(::pclose(child) == 0 && read, "the Load limit's process");
    return t;
}

// memmem over 2 MiB blocks handed out in order from a shared counter, one thread per core; a
// thread stops at the first block past a match already found.
const unsigned char* memmemOver(const unsigned char* bytes, std::size_t size, unsigned threads) {
    std::atomic<std::size_t> found{SIZE_MAX};
    std::atomic<std::size_t> next{0};
    const std::size_t blocks = (size + kHugePage - 1) / kHugePage;
    onEachThread(threads, [&](unsigned) {
        for (std::size_t b = next++; b < blocks; b = next++) {
            const std::size_t begin = b * kHugePage;
            if (begin > found.load()) {
                return;
            }
            const std::size_t end = std::min(size, begin + kHugePage + kNeedleSize - 1);
            if (const void* hit = ::memmem(bytes + begin, end - begin, kNeedle, kNeedleSize)) {
                const auto at =
                    static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - bytes);
                std::size_t known = found.load();
                while (at < known && !found.compare_exchange_weak(known, at)) {
                }
                return;
            }
        }
    });
    return found == SIZE_MAX ? nullptr : bytes + found.load();
}

// The file's pages out of the page cache, so that the next read comes from the disk.
void evict(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    check(fd >= 0, "open " + path);
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    check(fd >= 0 && ::fsync(fd) == 0, "fsync " + folder);
    ::close(fd);
}

// Everything written so far flushed, and half a second for the work that follows on its own (on
// a file system mounted with discard, the freed blocks of a removed or replaced file), so that
// none of it overlaps the Save measured next. Each side of the Save comparison starts so.
void settle() {
    ::sync();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ::sync();
}

// Writes size bytes (page-aligned memory, a whole number of pages) into a new file of folder,
// then fsync, rename to another new name and the folder's fsync. Nothing is left to flush
// before it starts.
double saveLimit(const std::string& folder, const unsigned char* bytes, std::size_t size,
                 bool direct) {
    static int serial = 0;
    const std::string stem =
        folder + "/palvane-limit-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    const std::string temp = stem + ".tmp";
    const std::string target = stem + ".bin";
    // Nothing the program's Save left (the replaced file's blocks being freed) overlaps the limit.
    settle();
    bool refused = false;
    const double t = seconds([&] {
        const int fd = ::open(
            temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | (direct ? O_DIRECT : 0), 0644);
        if (fd < 0 && direct && errno == EINVAL) {
            refused = true; // a file system without O_DIRECT
            return;
        }
        check(fd >= 0, "open " + temp);
        constexpr std::size_t kPiece = 64 * kMiB;
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = ::write(fd, bytes + done, std::min(kPiece, size - done));
            check(n > 0, "write " + temp);
            done += static_cast<std::size_t>(n);
        }
        check(::fsync(fd) == 0, "fsync " + temp);
        ::close(fd);
        check(::rename(temp.c_str(), target.c_str()) == 0, "rename " + temp);
        syncFolder(folder);
    });
    ::unlink(temp.c_str());
    ::unlink(target.c_str()); // freed while the next Save settles
    return refused ? 1e30 : t;
}

void key(QWidget* widget, int code, Qt::KeyboardModifiers modifiers, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
    QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

// What was asked for is on the screen (or in the offscreen backing store).
void painted() {
    QApplication::processEvents();
    QGuiApplication::sync();
}

void row(const std::string& figure, double measured, double limit, const char* unit, double goal) {
    const double scale = std::strcmp(unit, "ms") == 0 ? 1e3 : 1.0;
    std::printf("%-52s %10.3f %-3s %10.3f %-3s %6.2f %6.2f\n", figure.c_str(), measured * scale,
                unit, limit * scale, unit, measured / limit, goal);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--load-limit") == 0) {
        std::printf("%.6f\n", loadInThisProcess(argv[2], std::strtoull(argv[3], nullptr, 10),
                                                static_cast<unsigned>(std::atoi(argv[4]))));
        return 0;
    }
    const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1024;
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    const std::size_t size = mib * kMiB;
    if (qgetenv("QT_QPA_PLATFORM").isEmpty() && qgetenv("DISPLAY").isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    theApp.SetModuleName("bench_file_bench");
    AfxEnableControlContainer(NULL);
    const unsigned threads = cores();

    // Random bytes, the needle only at the very end, in page-aligned memory for O_DIRECT.
    auto* bytes = static_cast<unsigned char*>(freshHugeMemory(size));
    {
        std::mt19937_64 random(20261224);
        for (std::size_t i = 0; i + 8 <= size; i += 8) {
            const std::uint64_t r = random();
            std::memcpy(bytes + i, &r, 8);
        }
        std::memcpy(bytes + size - kNeedleSize, kNeedle, kNeedleSize);
        if (memmemOver(bytes, size, 1) != bytes + size - kNeedleSize) {
            fail("the random bytes hold the needle before the end; choose another size");
        }
    }
    const std::string path = folder + "/palvane-bench-" + std::to_string(::getpid()) + ".bin";
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        check(fd >= 0, "open " + path);
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = ::write(fd, bytes + done, size - done);
            check(n > 0, "write " + path);
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }
    ::sync();

    double load = 0;      // a buffer held
    double firstLoad = 0; // nothing held
    double coldLoad = 0;
    double coldFirstLoad = 0;
    double find = 0;
    double save = 0;
    double jump = 0;
    double paint = 0;
    long loadPeakKiB = 0; // over the held buffer's baseline
    long findPeakKiB = 0;
    long savePeakKiB = 0;
    long programStalls = 0;
    long limitStalls = 0;
    // The limits, each run just before a run of the program: both sides meet the same load of
    // the machine and the same state of its memory.
    // A limit for each Load row, from the runs that took turns with that row's: pooled over two
    // rows, the limit would be the best of eight against the program's best of four.
    double loadBest[2][2] = {{1e30, 1e30}, {1e30, 1e30}}; // [cold][held]
    double findBest = 1e30;
    double directSave = 1e30;
    double bufferedSave = 1e30;
    const auto loadLimitRun = [&](bool cold, bool held) {
        const long before = compactStalls();
        double& limit = loadBest[cold ? 1 : 0][held ? 1 : 0];
        const double t = loadLimit(path, size, threads);
        std::fprintf(stderr, "Load limit%s%s: %.3f s\n", cold ? " (cold)" : "",
                     held ? ", beside buffer held" : "", t);
        limit = std::min(limit, t);
        limitStalls += compactStalls() - before;
    };
    const auto findLimitRun = [&] {
        const unsigned char* hit = nullptr;
        findBest = std::min(findBest, seconds([&] { hit = memmemOver(bytes, size, threads); }));
        check(hit == bytes + size - kNeedleSize, "the limit's memmem missed the needle");
    };
    const auto saveLimitRun = [&] {
        const double direct = saveLimit(folder, bytes, size, true);
        const double buffered = saveLimit(folder, bytes, size, false);
        std::fprintf(stderr, "Save limit: O_DIRECT %.3f s, buffered %.3f s\n", direct, buffered);
        directSave = std::min(directSave, direct);
        bufferedSave = std::min(bufferedSave, buffered);
    };
    const double findOne =
        best(3, [&] { return seconds([&] { (void)memmemOver(bytes, size, 1); }); });
    bool foundAtEnd = true;
    bool saved = true;
    afx::ScriptedPrompts prompts;
    afx::ScopedPromptResponder answer(prompts);
    CDemoDlg dlg;
    QTimer::singleShot(0, [&] {
        QWidget* face = win::WidgetOf(dlg.m_hWnd);
        face->activateWindow();
        auto* grid = face->findChild<bytegrid::GridView*>();
        if (grid == nullptr) {
            fail("the dialog has no grid");
        }
        grid->setSearchPrompt([](const QString&, const QString&, const QString&) {
            return std::optional<QString>(QStringLiteral("5A A5 6E 65 65 64"));
        });
        painted();
        const long empty = statusKiB("VmRSS:"); // no buffer of the dialog yet
        // A Load with nothing held follows New, which lets the previous buffer go before the
        // limit's pause; the others hold the previous buffer. The cold ones find the file out
        // of the page cache (on both sides).
        const auto loadRun = [&](bool cold, bool held) {
            if (!held) {
                SendMessage(GetDlgItem(dlg.m_hWnd, IDC_NEW), BM_CLICK, 0, 0);
                painted();
            }
            if (cold) {
                evict(path);
            }
            loadLimitRun(cold, held);
            if (cold) {
                evict(path);
            }
            prompts.choose(path.c_str());
            const long stalls = compactStalls();
            resetPeak();
            // Until the paint, which is a posted event (and, on a display, until the server has
            // it): the overview strip's first slices of work are timers that run after it, while
            // the bytes show already. Offscreen, sync() ran one of them (12 ms).
            const double t = seconds([&] {
                SendMessage(GetDlgItem(dlg.m_hWnd, IDC_LOAD), BM_CLICK, 0, 0);
                QApplication::sendPostedEvents();
                if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
                    QGuiApplication::sync();
                }
            });
            painted();
            if (held) {
                loadPeakKiB = std::max(loadPeakKiB, statusKiB("VmHWM:") - empty);
            }
            programStalls += compactStalls() - stalls;
            std::fprintf(stderr, "Load%s%s: %.3f s\n", cold ? " (cold)" : "",
                         held ? ", buffer held" : "", t);
            return t;
        };
        // Four runs of each warm row and six of each cold one. This machine's disk and memory
        // are shared with its host: two or three cold runs moved by a quarter between runs of
        // the script, and four cold limit runs on two cores once read 0.29-0.93 s, the fastest
        // above the disk's own direct read (0.33 s/GiB), from the host's cache.
        firstLoad = best(4, [&] { return loadRun(false, false); });
        load = best(4, [&] { return loadRun(false, true); });
        coldLoad = best(6, [&] { return loadRun(true, true); });
        coldFirstLoad = best(6, [&] { return loadRun(true, false); });
        grid->setFocus();
        find = best(7, [&] {
            findLimitRun();
            key(grid, Qt::Key_Home, Qt::ControlModifier);
            painted();
            resetPeak();
            const double t = seconds([&] {
                key(grid, Qt::Key_F, Qt::ControlModifier);
                painted();
            });
            findPeakKiB = std::max(findPeakKiB, statusKiB("VmHWM:") - empty);
            foundAtEnd = foundAtEnd && grid->session().selection() &&
                         grid->session().selection()->begin == size - kNeedleSize;
            return t;
        });
        std::vector<double> jumps;
        std::vector<double> paints;
        for (int i = 0; i < 21; ++i) {
            key(grid, Qt::Key_Home, Qt::ControlModifier);
            painted();
            jumps.push_back(seconds([&] {
                key(grid, Qt::Key_End, Qt::ControlModifier);
                painted();
            }));
            paints.push_back(seconds([&] {
                grid->viewport()->repaint();
                QGuiApplication::sync();
            }));
        }
        jump = *std::min_element(jumps.begin(), jumps.end());
        paint = *std::min_element(paints.begin(), paints.end());
        // Nine rounds: a small Save's fixed steps (the fsyncs) and a large one's writes spread by
        // a fifth or more between runs on this shared disk. The two sides take turns at going
        // first, so that a trend across the rounds (the disk getting busier or quieter) favours
        // neither.
        int round = 0;
        save = best(9, [&] {
            const bool limitFirst = round++ % 2 == 0;
            if (limitFirst) {
                saveLimitRun();
            }
            key(grid, Qt::Key_Home, Qt::ControlModifier);
            key(grid, Qt::Key_7, Qt::NoModifier, QStringLiteral("7")); // a one-byte edit
            painted();
            settle(); // as the limit does: its file's blocks are being freed
            resetPeak();
            const double t =
                seconds([&] { SendMessage(GetDlgItem(dlg.m_hWnd, IDC_SAVE), BM_CLICK, 0, 0); });
            savePeakKiB = std::max(savePeakKiB, statusKiB("VmHWM:") - empty);
            unsigned char first = 0;
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            saved = saved && fd >= 0 && ::pread(fd, &first, 1, 0) == 1 && first >> 4 == 7 &&
                    !grid->document().isModified();
            ::close(fd);
            std::fprintf(stderr, "Save: %.3f s\n", t);
            if (!limitFirst) {
                saveLimitRun();
            }
            return t;
        });
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    ::unlink(path.c_str());
    ::munmap(bytes, size);
    const double saveBest = std::min(directSave, bufferedSave);
    if (!prompts.errors().empty() || !foundAtEnd || !saved) {
        std::fprintf(stderr, "bench_file_bench: the commands did not run as scripted%s%s\n",
                     foundAtEnd ? "" : " (Find did not select the bytes at the end)",
                     saved ? "" : " (Save did not write the edit)");
        return 1;
    }

    std::printf(
        "%u cores; compact_stall during the Load limit's runs %ld, the program's Loads %ld; "
        "Save limit: O_DIRECT %.3f s, buffered %.3f s; memmem on one thread %.3f s\n",
        threads, limitStalls, programStalls, directSave, bufferedSave, findOne);
    std::printf("%-52s %14s %14s %6s %6s\n", "figure", "measured", "limit", "ratio", "goal");
    const std::string of = " of " + std::to_string(mib) + " MiB";
    row("Load" + of + ", nothing held (vs pread per core)", firstLoad, loadBest[0][0], "s", 1.25);
    row("Load" + of + ", buffer held (vs pread per core)", load, loadBest[0][1], "s", 1.25);
    row("Load" + of + " cold, nothing held (vs pread per core)", coldFirstLoad, loadBest[1][0], "s",
        1.25);
    row("Load" + of + " cold, buffer held (vs pread per core)", coldLoad, loadBest[1][1], "s",
        1.25);
    row("Find 6 bytes at the end" + of + " (vs memmem per core and a paint)", find,
        findBest + paint, "ms", 1.2);
    row("Save after a 1-byte edit" + of, save, saveBest, "s", 1.1);
    row("Ctrl+End" + of + " and its frame (vs one paint)", jump, paint, "ms", 2.0);
    const double held = static_cast<double>(mib);
    std::printf("%-52s %10ld MiB %10.0f MiB %6.2f %6.2f\n", "peak memory of Load, buffer held",
                loadPeakKiB / 1024, 2 * held + 64, loadPeakKiB / 1024.0 / (2 * held + 64), 1.0);
    std::printf("%-52s %10ld MiB %10.0f MiB %6.2f %6.2f\n", "peak memory of Find",
                findPeakKiB / 1024, held + 64, findPeakKiB / 1024.0 / (held + 64), 1.0);
    std::printf("%-52s %10ld MiB %10.0f MiB %6.2f %6.2f\n", "peak memory of Save",
                savePeakKiB / 1024, held + 64, savePeakKiB / 1024.0 / (held + 64), 1.0);
    return 0;
}
