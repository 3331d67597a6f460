// The byte grid on huge buffers, each figure beside its limit measured in the same run:
//   - painting a full viewport of 100 columns near the end of a 3 GiB buffer, against the same
//     of a 4 KiB buffer (limit 1.1 times);
//   - inserting one byte at offset 0 of a 1 GiB buffer, against one memmove of 1 GiB (limit
//     1.5 times);
//   - one keystroke's edit and repaint at the end of a 1 GiB buffer, against the same at the
//     end of a 4 KiB buffer (limit 1.1 times);
//   - finding 6 bytes that are only at the end of 64 MiB, 1 GiB and 3 GiB of random bytes (and
//     at the start, backwards), against memmem over 2 MiB blocks from a shared counter with one
//     thread per core (limit 1.2 times, best of the runs) and, on 1 GiB, against the former
//     search (chunks copied out and searched on one thread; limit 1 time);
//   - jumps (Ctrl+End, Ctrl+Home, Page Down, the scroll bar) and their repaint, against one
//     repaint of the same viewport (limit 2 times).
// Buffers are mapped arrays of the automation layer, so the 3 GiB one costs only the pages that
// are touched. Measurements alternate between the two sides; the searches report the best of
// their runs, the rest medians.
// Usage: bench_grid_bench [repetitions, default 41] [paint: the paint figures only]
#include "BenchSupport.h"
#include "bytegrid/core/ByteSearch.h"
#include "bytegrid/core/Document.h"
#include "bytegrid/gui/GridView.h"
#include "platform/ole/OleAuto.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>

#include <string.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using bench::Buffer;
using bench::Clock;
using bench::onEachThread;
using bench::seconds;
using bytegrid::Document;
using bytegrid::GridView;
using bytegrid::Layout;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "grid_bench: %s\n", what);
    std::exit(1);
}

// The same bytes for the same offsets from the end, in both buffers of a comparison.
void fillTail(Buffer& buffer, std::uint64_t bytes) {
    const std::uint64_t from = buffer.length() - std::min(bytes, buffer.length());
    for (std::uint64_t i = from; i < buffer.length(); ++i) {
        buffer.data()[i] = static_cast<unsigned char>((buffer.length() - i) * 37 + 11);
    }
}

// A grid of its own on a buffer, shown offscreen.
struct Grid {
    Grid(Buffer& buffer, int columns, QSize size) {
        document->attach(buffer.variant());
        layout->setRequestedColumns(columns);
        view = std::make_unique<GridView>(document, layout);
        view->resize(size);
        view->show();
        QApplication::processEvents();
        view->setFocus();
        view->refresh();
    }

    std::shared_ptr<Document> document = std::make_shared<Document>();
    std::shared_ptr<Layout> layout = std::make_shared<Layout>();
    std::unique_ptr<GridView> view;
};

// On a display, the two grids of a comparison lie apart and wholly on the screen. Where one
// covered the other, or the screen cut one off, the X server had different work for each, and
// their paints differed by a tenth or more (a covered 3 GiB grid's paint took 1.13-1.19 times
// that of the 4 KiB one on top of it; apart, 0.98-1.02).
void placeApart(Grid& a, Grid& b) {
    a.view->move(0, 0);
    b.view->move(0, a.view->frameGeometry().height() + 20);
    QApplication::processEvents();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return;
    }
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect both = a.view->frameGeometry().united(b.view->frameGeometry());
    if (!screen.contains(both)) {
        char what[160];
        std::snprintf(what, sizeof what,
                      "the screen (%d x %d) cannot show both grids apart: they need %d x %d",
                      screen.width(), screen.height(), both.right() + 1, both.bottom() + 1);
        fail(what);
    }
}

void report(const char* what, double value, const char* baseline, double measured, double factor) {
    const double ratio = value / measured;
    std::printf("%-50s %9.3f ms | %-14s %9.3f ms | ratio %.2f, limit %.1f: %s\n", what, value * 1e3,
                baseline, measured * 1e3, ratio, factor, ratio <= factor ? "within" : "OVER");
}

void paintBench(int repetitions) {
    constexpr std::uint64_t kHuge = std::uint64_t{3} << 30;
    constexpr std::uint64_t kSmall = 4096;
    Buffer huge(kHuge);
    Buffer small(kSmall);
    Grid a(huge, 100, QSize(4000, 600));
    // As wide as 100 columns need; about 35 rows high, fewer than the 4 KiB buffer's 41.
    const QSize size(a.layout->contentWidth() + 60, 600);
    a.view->resize(size);
    Grid b(small, 100, size);
    placeApart(a, b);
    const int rows = std::min(a.view->visibleRows(), b.view->visibleRows());
    if (static_cast<std::uint64_t>(rows) * 100 > kSmall) {
        fail("the 4 KiB buffer does not fill the viewport");
    }
    fillTail(huge, static_cast<std::uint64_t>(rows + 2) * 100);
    fillTail(small, static_cast<std::uint64_t>(rows + 2) * 100);
    // Near the end of each, the same bytes in view.
    a.view->setFirstRow(a.view->maxFirstRow());
    b.view->setFirstRow(b.view->maxFirstRow());
    std::vector<double> hugeTimes;
    std::vector<double> smallTimes;
    for (int i = 0; i < repetitions; ++i) {
        hugeTimes.push_back(seconds([&] { a.view->viewport()->repaint(); }));
        smallTimes.push_back(seconds([&] { b.view->viewport()->repaint(); }));
    }
    char what[128];
    std::snprintf(what, sizeof what, "paint 100 x %d near the end of 3 GiB (row %llu)",
                  a.view->visibleRows(), static_cast<unsigned long long>(a.view->firstRow()));
    report(what, median(hugeTimes), "4 KiB", median(smallTimes), 1.1);
}

void insertBench(int repetitions) {
    constexpr std::uint64_t kLength = std::uint64_t{1} << 30;
    Buffer buffer(kLength);
    std::memset(buffer.data(), 0x5A, kLength); // every page real
    Document document;
    document.attach(buffer.variant());
    const std::byte one{0x42};
    std::vector<double> inserts;
    std::vector<double> moves;
    for (int i = 0; i < repetitions; ++i) {
        inserts.push_back(seconds([&] {
            if (!document.insert(0, std::span(&one, 1))) {
                fail("the insert was refused");
            }
        }));
        void* data = nullptr;
        if (FAILED(SafeArrayAccessData(buffer.variant()->parray, &data))) {
            fail("no access to the buffer");
        }
        auto* bytes = static_cast<unsigned char*>(data);
        moves.push_back(seconds([&] { std::memmove(bytes + 1, bytes, kLength - 1); }));
        (void)SafeArrayUnaccessData(buffer.variant()->parray);
    }
    if (buffer.length() != kLength + static_cast<std::uint64_t>(repetitions) ||
        document.history().storedBytes() != static_cast<std::size_t>(repetitions)) {
        fail("the inserts did not land, or the history holds more than the inserted bytes");
    }
    report("insert 1 byte at offset 0 of 1 GiB", median(inserts), "memmove 1 GiB", median(moves),
           1.5);
}

void keystrokeBench(int repetitions) {
    constexpr std::uint64_t kHuge = std::uint64_t{1} << 30;
    constexpr std::uint64_t kSmall = 4096;
    Buffer huge(kHuge);
    Buffer small(kSmall);
    fillTail(huge, 64 * 1024);
    fillTail(small, kSmall);
    const QSize size(900, 500);
    Grid a(huge, 16, size);
    Grid b(small, 16, size);
    placeApart(a, b);
    const auto keystroke = [](Grid& grid, std::uint64_t last, char digit) {
        // At the last byte's high digit (not timed), then one digit typed and painted.
        grid.view->session().moveTo({last, 0, bytegrid::Area::Hex}, false);
        grid.view->showCursor();
        grid.view->viewport()->repaint();
        return seconds([&] {
            // Press and release, as the window system delivers a key.
            const QString text(QLatin1Char{digit});
            const int key = digit <= '9' ? Qt::Key_0 + (digit - '0') : Qt::Key_A + (digit - 'a');
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
            QApplication::sendEvent(grid.view.get(), &press);
            QApplication::sendEvent(grid.view.get(), &release);
            grid.view->viewport()->repaint();
        });
    };
    std::vector<double> hugeTimes;
    std::vector<double> smallTimes;
    for (int i = 0; i < repetitions; ++i) {
        const char digit = "0123456789abcdef"[i % 16];
        hugeTimes.push_back(keystroke(a, kHuge - 1, digit));
        smallTimes.push_back(keystroke(b, kSmall - 1, digit));
    }
    const auto lastDigit = static_cast<unsigned>((repetitions - 1) % 16);
    if (static_cast<unsigned>(huge.data()[kHuge - 1] >> 4) != lastDigit ||
        static_cast<unsigned>(small.data()[kSmall - 1] >> 4) != lastDigit) {
        fail("the keystrokes did not reach the buffer");
    }
    report("keystroke: edit and repaint at the end of 1 GiB", median(hugeTimes), "4 KiB",
           median(smallTimes), 1.1);
}

// The former search, for the small-machine comparison: the buffer copied out through the
// document in 1 MiB chunks, each searched with Boyer-Moore-Horspool on the calling thread.
std::optional<std::uint64_t> chunkedSearch(const Document& document,
                                           std::span<const std::byte> pattern) {
    const std::boyer_moore_horspool_searcher searcher(pattern.begin(), pattern.end());
    std::vector<std::byte> chunk(std::size_t{1} << 20);
    for (std::uint64_t start = 0;;) {
        const std::size_t got = document.read(start, chunk);
        const auto end = chunk.begin() + static_cast<std::ptrdiff_t>(got);
        const auto found = std::search(chunk.begin(), end, searcher);
        if (found != end) {
            return start + static_cast<std::uint64_t>(found - chunk.begin());
        }
        if (got < pattern.size() || start + got >= document.length()) {
            return std::nullopt;
        }
        start += got - (pattern.size() - 1);
    }
}

// memmem over 2 MiB blocks handed out in order from a shared counter, one thread per core; a
// thread stops at the first block past a match already found.
const std::byte* memmemPerCore(std::span<const std::byte> bytes,
                               std::span<const std::byte> pattern) {
    constexpr std::size_t kBlock = std::size_t{2} << 20;
    const unsigned threads = bytegrid::searchThreads();
    std::atomic<std::size_t> found{SIZE_MAX};
    std::atomic<std::size_t> next{0};
    const std::size_t blocks = (bytes.size() + kBlock - 1) / kBlock;
    onEachThread(threads, [&](unsigned) {
        for (std::size_t b = next++; b < blocks; b = next++) {
            const std::size_t begin = b * kBlock;
            if (begin > found.load()) {
                return;
            }
            const std::size_t end = std::min(bytes.size(), begin + kBlock + pattern.size() - 1);
            if (const void* hit =
                    ::memmem(bytes.data() + begin, end - begin, pattern.data(), pattern.size())) {
                const auto at =
                    static_cast<std::size_t>(static_cast<const std::byte*>(hit) - bytes.data());
                std::size_t known = found.load();
                while (at < known && !found.compare_exchange_weak(known, at)) {
                }
                return;
            }
        }
    });
    return found == SIZE_MAX ? nullptr : bytes.data() + found.load();
}

// Random bytes, 6 of them only at the end; the grid's search against memmem on one thread per
// core, and (pinned to few cores, say) against the former chunked search.
void findBench(std::uint64_t kLength, int repetitions) {
    Buffer buffer(kLength);
    onEachThread(bytegrid::searchThreads(), [&](unsigned t) {
        const unsigned threads = bytegrid::searchThreads();
        std::mt19937_64 random(42 + t);
        const std::uint64_t end = kLength / 8 * (t + 1) / threads * 8;
        for (std::uint64_t i = kLength / 8 * t / threads * 8; i < end; i += 8) {
            const std::uint64_t r = random();
            std::memcpy(buffer.data() + i, &r, 8);
        }
    });
    constexpr std::string_view kNeedle = "needle";
    std::memcpy(buffer.data() + kLength - kNeedle.size(), kNeedle.data(), kNeedle.size());
    const auto* first = reinterpret_cast<const std::byte*>(kNeedle.data());
    const std::span<const std::byte> pattern(first, kNeedle.size());
    const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(buffer.data()),
                                           kLength);
    Document document;
    document.attach(buffer.variant());
    std::vector<double> finds;
    std::vector<double> direct;
    std::vector<double> former;
    for (int i = 0; i < repetitions; ++i) {
        std::optional<std::uint64_t> found;
        finds.push_back(seconds([&] { found = bytegrid::findBytes(document, pattern, 0); }));
        if (found != kLength - kNeedle.size()) {
            fail("the search did not find the bytes at the end");
        }
        const std::byte* hit = nullptr;
        direct.push_back(seconds([&] { hit = memmemPerCore(bytes, pattern); }));
        if (hit != bytes.data() + kLength - kNeedle.size()) {
            fail("memmem did not find the bytes at the end");
        }
        if (kLength == std::uint64_t{1} << 30) {
            former.push_back(seconds([&] { found = chunkedSearch(document, pattern); }));
            if (found != kLength - kNeedle.size()) {
                fail("the former search did not find the bytes at the end");
            }
        }
    }
    const double best = *std::min_element(finds.begin(), finds.end());
    char what[96];
    const std::string size = kLength >= std::uint64_t{1} << 30
                                 ? std::to_string(kLength >> 30) + " GiB"
                                 : std::to_string(kLength >> 20) + " MiB";
    std::snprintf(what, sizeof what, "find 6 bytes at the end of %s, %u cores", size.c_str(),
                  bytegrid::searchThreads());
    report(what, best, "memmem per core", *std::min_element(direct.begin(), direct.end()), 1.2);
    if (!former.empty()) {
        report(what, best, "former search", *std::min_element(former.begin(), former.end()), 1.0);
    }

    // Shift+F3 from the end: the bytes only at the start, found backwards.
    std::memcpy(buffer.data(), kNeedle.data(), kNeedle.size());
    std::memset(buffer.data() + kLength - kNeedle.size(), 0, kNeedle.size());
    std::vector<double> backwards;
    for (int i = 0; i < repetitions; ++i) {
        std::optional<std::uint64_t> found;
        backwards.push_back(seconds(
            [&] { found = bytegrid::findBytesBefore(document, pattern, bytegrid::kWholeBuffer); }));
        if (found != 0) {
            fail("the backward search did not find the bytes at the start");
        }
    }
    std::snprintf(what, sizeof what, "find 6 bytes at the start of %s backwards, %u cores",
                  size.c_str(), bytegrid::searchThreads());
    report(what, *std::min_element(backwards.begin(), backwards.end()), "memmem per core",
           *std::min_element(direct.begin(), direct.end()), 1.2);
}

// Jumps: each key (or a move of the scroll bar) and the repaint it causes, delivered as the event
// loop delivers them, against one repaint of the same viewport without a jump.
void scrollBench(int repetitions) {
    constexpr std::uint64_t kLength = std::uint64_t{1} << 30;
    Buffer buffer(kLength);
    for (std::uint64_t i = 0; i < kLength; i += 4096) {
        buffer.data()[i] = static_cast<unsigned char>(i >> 12);
    }
    Grid grid(buffer, 16, QSize(900, 700));
    GridView& view = *grid.view;
    const auto key = [&](int code, Qt::KeyboardModifiers modifiers) {
        QKeyEvent press(QEvent::KeyPress, code, modifiers);
        QKeyEvent release(QEvent::KeyRelease, code, modifiers);
        QApplication::sendEvent(&view, &press);
        QApplication::sendEvent(&view, &release);
    };
    const auto frame = [&] {
        QApplication::processEvents(); // the update the jump asked for, as the loop paints it
        QGuiApplication::sync();
    };
    struct Jump {
        const char* what;
        std::function<void()> there;
        std::function<void()> back;
    };
    QScrollBar* bar = view.verticalScrollBar();
    const std::vector<Jump> jumps = {
        {"Ctrl+End", [&] { key(Qt::Key_End, Qt::ControlModifier); },
         [&] { key(Qt::Key_Home, Qt::ControlModifier); }},
        {"Ctrl+Home", [&] { key(Qt::Key_Home, Qt::ControlModifier); },
         [&] { key(Qt::Key_End, Qt::ControlModifier); }},
        {"Page Down", [&] { key(Qt::Key_PageDown, Qt::NoModifier); },
         [&] { key(Qt::Key_PageUp, Qt::NoModifier); }},
        {"scroll bar to the middle", [&] { bar->setValue(bar->maximum() / 2); },
         [&] { bar->setValue(0); }},
    };
    for (const Jump& jump : jumps) {
        std::vector<double> jumpTimes;
        std::vector<double> paintTimes;
        for (int i = 0; i < repetitions; ++i) {
            jump.back();
            frame();
            jumpTimes.push_back(seconds([&] {
                jump.there();
                frame();
            }));
            paintTimes.push_back(seconds([&] {
                view.viewport()->repaint();
                QGuiApplication::sync();
            }));
        }
        char what[96];
        std::snprintf(what, sizeof what, "%s in 1 GiB and its repaint", jump.what);
        report(what, median(jumpTimes), "one paint", median(paintTimes), 2.0);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const int repetitions = argc > 1 ? std::max(3, std::atoi(argv[1])) : 41;
    // "paint": only the figures a screen changes (for a run on a display).
    const bool paintOnly = argc > 2 && std::string_view(argv[2]) == "paint";
    scrollBench(repetitions);
    paintBench(repetitions);
    keystrokeBench(repetitions * 5);
    if (!paintOnly) {
        insertBench(std::min(repetitions, 11));
        for (const std::uint64_t size :
             {std::uint64_t{64} << 20, std::uint64_t{1} << 30, std::uint64_t{3} << 30}) {
            findBench(size, size < std::uint64_t{1} << 30 ? repetitions : std::min(repetitions, 7));
        }
    }
    return 0;
}
