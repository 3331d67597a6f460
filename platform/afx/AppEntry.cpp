// The process entry of a program of the class library: sets up Qt and calls AfxWinMain.
#include "platform/afx/WinApp.h"

#include <QApplication>
#include <QFileInfo>

#include <csignal>
#include <string>
#include <unistd.h>

namespace {

// The executable's file name without its extension (the part after the last dot).
CString moduleName(const char* argv0) {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    std::string file =
        n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string(argv0 ? argv0 : "");
    if (const auto slash = file.find_last_of('/'); slash != std::string::npos) {
        file.erase(0, slash + 1);
    }
    if (const auto dot = file.find_last_of('.'); dot != std::string::npos && dot > 0) {
        file.erase(dot);
    }
    return CString(file.c_str());
}

} // namespace

int main(int argc, char** argv) {
    // Qt is given the program name only: no option of the command line is read, Qt's own
    // included.
    // A write beyond the file-size limit must fail with an error, not end the program and take
    // its unsaved buffer along.
    std::signal(SIGXFSZ, SIG_IGN);
    // Nor may a FIFO whose reader went away: the write reports it.
    std::signal(SIGPIPE, SIG_IGN);
    char* qtArgv[] = {argv[0], nullptr};
    int qtArgc = 1;
    QApplication application(qtArgc, qtArgv);
#ifdef PALVANE_DESKTOP_ENTRY_ID
    // The Wayland app id, by which docks find the launcher and icon of the running window.
    QGuiApplication::setDesktopFileName(QStringLiteral(PALVANE_DESKTOP_ENTRY_ID));
#endif
    if (CWinApp* app = AfxGetApp()) {
        app->SetModuleName(moduleName(argv[0]));
    }
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        commandLine += (i > 1 ? " " : "");
        commandLine += argv[i];
    }
    return AfxWinMain(AfxGetInstanceHandle(), nullptr, commandLine.data(), SW_SHOWDEFAULT);
}
