// Start-up: from process start to the first painted dialog, for PalvaneDlg beside the minimal
// Qt dialog program of bench/startup_minimal.cpp, built in the same tree and run alternately
// in the same benchmark, so that both meet the same machine and the same X server.
//
// Method. The programs read no configuration for this: nothing in them knows it is measured.
// The benchmark runs on an X server of its own (DISPLAY; scripts/run-benchmarks.sh starts
// Xvfb) with no window manager, so a program's dialog is a child of the root window. The clock
// starts just before posix_spawn and stops at the first poll (every 0.5 ms, over the X
// protocol) that finds a viewable top-level window with the program's title whose pixels are
// painted: a Qt window has no background of its own, so until its first paint the server shows
// the black root beneath it, and the dialog counts as painted once most of its pixels are not
// black. The program is then ended. The figure is the median of the runs.
//
// Usage: bench_startup_bench [runs, default 15]
#include <xcb/xcb.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, Free>;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench_startup_bench: %s\n", what.c_str());
    std::exit(1);
}

class Display {
public:
    Display() : m_connection(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(m_connection)) {
            fail("cannot connect to the X server named by DISPLAY (run under Xvfb)");
        }
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~Display() { xcb_disconnect(m_connection); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // True when a viewable child of the root named `title` shows mostly painted pixels.
    bool painted(const std::string& title) {
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
        if (!tree) {
            return false;
        }
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            if (named(children[i], title) && viewable(children[i]) && mostlyLit(children[i])) {
                return true;
            }
        }
        return false;
    }

private:
    bool named(xcb_window_t window, const std::string& title) {
        Reply<xcb_get_property_reply_t> name(
            xcb_get_property_reply(m_connection,
                                   xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_NAME,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                                   nullptr));
        if (!name) {
            return false;
        }
        const auto* text = static_cast<const char*>(xcb_get_property_value(name.get()));
        return std::string(text, xcb_get_property_value_length(name.get())) == title;
    }

    bool viewable(xcb_window_t window) {
        Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    bool mostlyLit(xcb_window_t window) {
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
        if (!geometry || geometry->width == 0 || geometry->height == 0) {
            return false;
        }
        Reply<xcb_get_image_reply_t> image(
            xcb_get_image_reply(m_connection,
                                xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                              geometry->width, geometry->height, ~0u),
                                nullptr));
        if (!image) {
            return false;
        }
        const auto* pixels =
            reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
        const int count = xcb_get_image_data_length(image.get()) / 4;
        int lit = 0;
        for (int i = 0; i < count; i += 7) {
            lit += (pixels[i] & 0xFFFFFF) != 0 ? 1 : 0;
        }
        return lit * 7 > count / 2;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
};

// Seconds from spawning the program to its first painted dialog.
double startUp(Display& display, const char* exe, const std::string& title) {
    char* const argv[] = {const_cast<char*>(exe), nullptr};
    pid_t pid = 0;
    const auto start = Clock::now();
    if (posix_spawn(&pid, exe, nullptr, nullptr, argv, environ) != 0) {
        fail(std::string("cannot start ") + exe + ": " + std::strerror(errno));
    }
    std::optional<double> seconds;
    while (Clock::now() - start < std::chrono::seconds(20)) {
        if (display.painted(title)) {
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!seconds) {
        fail(std::string(exe) + " showed no painted \"" + title + "\" within 20 s");
    }
    // Let the server forget the window before the next run looks for one.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return *seconds;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    Display display;
    std::vector<double> program;
    std::vector<double> minimal;
    // One unmeasured start of each fills the page cache and the font caches.
    startUp(display, PALVANE_PROGRAM, "Palvane Demo");
    startUp(display, PALVANE_MINIMAL_PROGRAM, "Minimal Dialog");
    for (int i = 0; i < runs; ++i) {
        program.push_back(startUp(display, PALVANE_PROGRAM, "Palvane Demo"));
        minimal.push_back(startUp(display, PALVANE_MINIMAL_PROGRAM, "Minimal Dialog"));
    }
    const double measured = median(program);
    const double limit = median(minimal);
    const char* figure = "start-up to the first painted dialog";
    std::printf("%-40s %10s %10s %7s %6s\n", "figure", "measured", "limit", "ratio", "goal");
    std::printf("%-40s %8.1fms %8.1fms %7.2f %6s\n", figure, measured * 1e3, limit * 1e3,
                measured / limit, "1.5");
    const auto [programLow, programHigh] = std::minmax_element(program.begin(), program.end());
    const auto [minimalLow, minimalHigh] = std::minmax_element(minimal.begin(), minimal.end());
    std::printf("(median of %d starts each, PalvaneDlg %.1f..%.1f ms, the minimal Qt dialog "
                "program %.1f..%.1f ms)\n",
                runs, *programLow * 1e3, *programHigh * 1e3, *minimalLow * 1e3, *minimalHigh * 1e3);
    return 0;
}
