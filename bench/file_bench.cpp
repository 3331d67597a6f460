// Load and Save of a large file through the real dialog, each beside its limit measured in the
// same run: for Load a read of the whole file into a fresh huge-page-advised mapping, for Save a
// write plus fsync of a new file and its rename. Also the peak memory of Load beside the file's
// size. Usage: bench_file_bench [size in MiB, default 1024] [folder, default /tmp]
#include "app/DemoApp.h"
#include "dialog/DemoDlg.h"
#include "platform/afx/PromptSeam.h"

#include <QApplication>
#include <QTimer>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(const std::function<void()>& f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double best(int runs, const std::function<double()>& f) {
    double result = 1e30;
    for (int i = 0; i < runs; ++i) {
        result = std::min(result, f());
    }
    return result;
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

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "bench_file_bench: %s: %s\n", what, std::strerror(errno));
        std::exit(1);
    }
}

double readLimit(const std::string& path, std::size_t size) {
    return seconds([&] {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        check(fd >= 0, "open");
        void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        check(p != MAP_FAILED, "mmap");
        ::madvise(p, size, MADV_HUGEPAGE);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::read(fd, static_cast<char*>(p) + done, size - done);
            check(n > 0, "read");
            done += static_cast<std::size_t>(n);
        }
        ::munmap(p, size);
        ::close(fd);
    });
}

// Both writers replace an existing file of the same size, starting with nothing left to flush.
double writeLimit(const std::string& folder, const std::vector<char>& data) {
    const std::string temp = folder + "/limit.tmp";
    const std::string target = folder + "/limit.bin";
    {
        std::ofstream(target, std::ios::binary)
            .write(data.data(), static_cast<std::streamsize>(data.size()));
    }
    ::sync();
    const double t = seconds([&] {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        check(fd >= 0, "open");
        std::size_t done = 0;
        while (done < data.size()) {
            const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
            check(n > 0, "write");
            done += static_cast<std::size_t>(n);
        }
        check(::fsync(fd) == 0, "fsync");
        ::close(fd);
        check(::rename(temp.c_str(), target.c_str()) == 0, "rename");
    });
    ::unlink(target.c_str());
    return t;
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1024;
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    const std::size_t size = mib << 20;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    theApp.SetModuleName("bench_file_bench");
    AfxEnableControlContainer(NULL);

    const std::string path = folder + "/palvane-bench.bin";
    std::vector<char> data(size);
    for (std::size_t i = 0; i < size; i += 4096) {
        data[i] = static_cast<char>(i >> 12);
    }
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(data.data(), static_cast<std::streamsize>(size));
    }
    ::sync();

    const double loadLimit = best(3, [&] { return readLimit(path, size); });
    const double saveLimit = best(3, [&] { return writeLimit(folder, data); });
    std::vector<char>().swap(data);

    double load = 0;
    double save = 0;
    long peakKiB = 0;
    long baseKiB = 0;
    afx::ScriptedPrompts prompts;
    afx::ScopedPromptResponder answer(prompts);
    CDemoDlg dlg;
    QTimer::singleShot(0, [&] {
        load = best(3, [&] {
            prompts.choose(path.c_str());
            // The previous buffer goes first, as in a fresh start.
            dlg.m_data.Clear();
            baseKiB = statusKiB("VmRSS:");
            resetPeak();
            const double t =
                seconds([&] { SendMessage(GetDlgItem(dlg.m_hWnd, IDC_LOAD), BM_CLICK, 0, 0); });
            peakKiB = std::max(peakKiB, statusKiB("VmHWM:") - baseKiB);
            return t;
        });
        save = best(3, [&] {
            ::sync();
            return seconds([&] { SendMessage(GetDlgItem(dlg.m_hWnd, IDC_SAVE), BM_CLICK, 0, 0); });
        });
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    ::unlink(path.c_str());
    if (!prompts.errors().empty() || prompts.records().size() != 3) {
        std::fprintf(stderr, "bench_file_bench: the commands did not run as scripted\n");
        return 1;
    }

    std::printf("%-34s %10s %10s %7s %6s\n", "figure", "measured", "limit", "ratio", "goal");
    std::printf("%-34s %9.3fs %9.3fs %7.2f %6s\n",
                ("Load of " + std::to_string(mib) + " MiB").c_str(), load, loadLimit,
                load / loadLimit, "1.25");
    std::printf("%-34s %9.3fs %9.3fs %7.2f %6s\n",
                ("Save of " + std::to_string(mib) + " MiB").c_str(), save, saveLimit,
                save / saveLimit, "1.25");
    std::printf("%-34s %8ldMiB %8zuMiB %7.2f %6s\n", "peak memory of Load over baseline",
                peakKiB / 1024, mib,
                static_cast<double>(peakKiB) / 1024.0 / static_cast<double>(mib), "1.00");
    return 0;
}
