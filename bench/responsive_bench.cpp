// How the long operations answer the user while they run: the progress window moves and its
// button (Cancel, Stop) is looked at only when the operation reports progress, so for each of
// Load (cold) and Save through the real dialog, and Find, Replace All (the search and its splice)
// and the tools' checksums on the grid's session, this prints the longest time between two of
// its reports (from its start to its return), and the time from Stop to its return with Stop
// pressed at several points of a run, each against the 0.2 s the dialog promises. Usage:
// bench_responsive_bench [size in MiB, default 1024] [folder, default /tmp]
#include "BenchSupport.h"
#include "app/DemoApp.h"
#include "bytegrid/core/Checksums.h"
#include "bytegrid/core/SearchSession.h"
#include "bytegrid/gui/GridView.h"
#include "dialog/DemoDlg.h"
#include "platform/afx/PromptSeam.h"
#include "platform/win/WidgetWindow.h"

#include <QApplication>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using bench::Clock;

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr double kAnswer = 0.2; // seconds, the promise

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench_responsive_bench: %s\n", what.c_str());
    std::exit(1);
}

double since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// The reports of one run: the longest gap between two of them, counting the run's start and
// its return; and a Stop pressed at a given time after the start, by another thread, as the
// user's click lands whenever it does.
class Watch {
public:
    void start(double stopAfter) {
        const std::lock_guard lock(m_mutex);
        m_start = m_last = Clock::now();
        m_longest = 0;
        m_stop = false;
        m_stopAfter = stopAfter;
        m_stopAt = {};
        m_running = true;
        if (stopAfter > 0) {
            m_stopper = std::jthread([this](const std::stop_token& ended) {
                const auto at = m_start + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(m_stopAfter));
                while (!ended.stop_requested() && Clock::now() < at) {
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
                const std::lock_guard lock(m_mutex);
                if (m_running && !ended.stop_requested()) {
                    m_stopAt = Clock::now();
                    m_stop = true;
                }
            });
        }
    }
    // A report: false once Stop was pressed.
    bool beat() {
        const std::lock_guard lock(m_mutex);
        const auto now = Clock::now();
        m_longest = std::max(m_longest, std::chrono::duration<double>(now - m_last).count());
        m_last = now;
        return !m_stop;
    }
    // The run returned: its longest gap, and the time from Stop to now (negative when the run
    // ended before Stop was pressed).
    std::pair<double, double> end() {
        std::jthread stopper;
        {
            const std::lock_guard lock(m_mutex);
            m_running = false;
            stopper = std::move(m_stopper);
        }
        stopper.request_stop();
        stopper = {};
        const std::lock_guard lock(m_mutex);
        const auto now = Clock::now();
        m_longest = std::max(m_longest, std::chrono::duration<double>(now - m_last).count());
        const double stopped =
            m_stop ? std::chrono::duration<double>(now - m_stopAt).count() : -1.0;
        return {m_longest, stopped};
    }
    [[nodiscard]] double elapsed() const { return since(m_start); }

private:
    std::mutex m_mutex;
    Clock::time_point m_start;
    Clock::time_point m_last;
    Clock::time_point m_stopAt;
    double m_longest = 0;
    double m_stopAfter = 0;
    bool m_stop = false;
    bool m_running = false;
    std::jthread m_stopper;
};

// Answers the dialog's prompts and hears each step of its transfers.
class Responder : public afx::ScriptedPrompts {
public:
    Watch* watch = nullptr;
    bool cancelTransfer(const CString&, ULONGLONG, ULONGLONG) override {
        return watch != nullptr && !watch->beat();
    }
};

struct Figures {
    double longestGap = 0;
    double duration = 0;
    double slowestStop = -1; // none: every run ended before its Stop
};

// One full run for the gaps and its length, then runs stopped at a third, two thirds and nine
// tenths of that length. run(watch) does the operation once, reporting through watch.beat();
// undo puts things back after a run that changed them: one that ended before its Stop, or one
// whose Stop came after its last report (Replace All's splice reports nothing).
Figures measure(Watch& watch, const std::function<void()>& run, const std::function<void()>& undo,
                const std::function<void()>& prepare = {}) {
    Figures figures;
    if (prepare) {
        prepare();
    }
    watch.start(0);
    run();
    figures.longestGap = watch.end().first;
    figures.duration = watch.elapsed();
    undo();
    for (const double part : {0.33, 0.67, 0.9}) {
        if (prepare) {
            prepare();
        }
        watch.start(figures.duration * part);
        run();
        const auto [gap, stopped] = watch.end();
        figures.longestGap = std::max(figures.longestGap, gap);
        if (stopped >= 0) {
            figures.slowestStop = std::max(figures.slowestStop, stopped);
        }
        undo(); // a Stop pressed past the last report may find the work done all the same
    }
    return figures;
}

void row(const std::string& figure, double measured) {
    std::printf("%-64s %10.3f s   %10.3f s   %6.2f %6.2f\n", figure.c_str(), measured, kAnswer,
                measured / kAnswer, 1.0);
}

void rows(const std::string& what, const Figures& figures) {
    std::printf("%-64s %10.3f s\n", (what + ": one run takes").c_str(), figures.duration);
    row(what + ": longest time between two reports", figures.longestGap);
    if (figures.slowestStop >= 0) {
        row(what + ": Stop to return, slowest", figures.slowestStop);
    } else {
        std::printf("%-64s (every run ended before Stop)\n", (what + ": Stop to return").c_str());
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1024;
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    const std::size_t size = mib * kMiB;
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    theApp.SetModuleName("bench_responsive_bench");
    AfxEnableControlContainer(NULL);

    // Random bytes without the byte 0xAB, then the 2-byte pattern a million times, evenly.
    const std::string path = folder + "/palvane-responsive-" + std::to_string(::getpid()) + ".bin";
    constexpr std::size_t kMatches = 1000000;
    {
        std::vector<unsigned char> bytes(size);
        std::mt19937_64 random(20261225);
        for (std::size_t i = 0; i + 8 <= size; i += 8) {
            const std::uint64_t r = random();
            std::memcpy(bytes.data() + i, &r, 8);
        }
        std::replace(bytes.begin(), bytes.end(), static_cast<unsigned char>(0xAB),
                     static_cast<unsigned char>(0));
        const std::size_t spacing = size / kMatches;
        for (std::size_t k = 0; k < kMatches; ++k) {
            bytes[k * spacing + spacing / 2] = 0xAB;
            bytes[k * spacing + spacing / 2 + 1] = 0xCD;
        }
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            fail("cannot create " + path);
        }
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = ::write(fd, bytes.data() + done, size - done);
            if (n <= 0) {
                fail("cannot write " + path);
            }
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }
    ::sync();

    Watch watch;
    Responder prompts;
    afx::ScopedPromptResponder answer(prompts);
    CDemoDlg dlg;
    std::string wrong; // what did not go as scripted
    auto check = [&](bool ok, const char* what) {
        if (!ok && wrong.find(what) == std::string::npos) {
            wrong += std::string(wrong.empty() ? "" : ", ") + what;
        }
    };
    QTimer::singleShot(0, [&] {
        QWidget* face = win::WidgetOf(dlg.m_hWnd);
        auto* grid = face->findChild<bytegrid::GridView*>();
        if (grid == nullptr) {
            fail("the dialog has no grid");
        }
        auto loaded = [&] { return grid->document().length() == size; };
        const Figures load = measure(
            watch,
            [&] {
                prompts.choose(path.c_str());
                prompts.watch = &watch;
                SendMessage(GetDlgItem(dlg.m_hWnd, IDC_LOAD), BM_CLICK, 0, 0);
                prompts.watch = nullptr;
            },
            [] {},
            [&] { // the file out of the page cache, before the clock starts
                const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
                (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
                ::close(fd);
            });
        check(loaded(), "the Load did not load the file");
        const Figures save = measure(
            watch,
            [&] {
                prompts.watch = &watch;
                SendMessage(GetDlgItem(dlg.m_hWnd, IDC_SAVE), BM_CLICK, 0, 0);
                prompts.watch = nullptr;
            },
            [] {});
        bytegrid::SearchSession search(grid->session());
        const std::vector<std::byte> absent = {std::byte{0xAB}, std::byte{0xAB}, std::byte{0xAB},
                                               std::byte{0xAB}, std::byte{0xAB}, std::byte{0xAB}};
        const auto progress = [&](std::uint64_t) { return watch.beat(); };
        const Figures find = measure(
            watch, [&] { (void)search.find(absent, progress); }, [] {});
        const std::vector<std::byte> pattern = {std::byte{0xAB}, std::byte{0xCD}};
        const std::vector<std::byte> with = {std::byte{1}, std::byte{2}, std::byte{3}};
        const Figures replace = measure(
            watch, [&] { (void)search.replaceAll(pattern, with, progress); },
            [&] {
                if (!loaded()) {
                    check(grid->session().undo() && loaded(), "Replace All was not undone");
                }
            });
        const Figures checksums = measure(
            watch,
            [&] {
                const bytegrid::ByteLease lease = grid->document().lend();
                (void)bytegrid::computeChecksums(lease.bytes(), progress);
            },
            [] {});
        check(loaded(), "the buffer changed its length");
        check(prompts.errors().empty(), "a prompt was not answered");
        const std::string of = " of " + std::to_string(mib) + " MiB";
        std::printf("%-64s %14s %14s %6s %6s\n", "figure", "measured", "limit", "ratio", "goal");
        rows("Load" + of + " (cold)", load);
        rows("Save" + of, save);
        rows("Find" + of + " (no match)", find);
        rows("Replace All" + of + ", 1e6 matches 2 -> 3 bytes", replace);
        rows("checksums" + of + " (all eight)", checksums);
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    ::unlink(path.c_str());
    if (!wrong.empty()) {
        fail("the operations did not run as scripted: " + wrong);
    }
    return 0;
}
