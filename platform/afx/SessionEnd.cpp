/*
 * Gives unsaved changes a last chance when a signal or a logout ends the program. The signal
 * handler only sends the signal's number down a pipe; a notifier on the event loop reads it and
 * calls EndBySignal, which can allocate, throw and write files as a handler cannot. There
 * RescueBuffer writes the buffer under a free name before the signal is raised again. The logout
 * path shares none of this: it asks the main window and answers the session manager.
 * WatchSessionEnd connects both and needs the Qt application object first.
 */
#include "platform/afx/SessionEnd.h"

#include "platform/afx/OleSafeArray.h"
#include "platform/afx/ReplaceFile.h"
#include "platform/afx/SafeArrayAccess.h"
#include "platform/afx/WinApp.h"
#include "platform/afx/Wnd.h"
#include "platform/ole/ArrayOrigin.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace afx::detail {

namespace {

int g_signalPipe[2] = {-1, -1};
// Not cleared once set, so a second signal takes the default action during the rescue too, not
// only while the first waits in the pipe.
volatile std::sig_atomic_t g_signalNoted = 0;

extern "C" void noteSignal(int signal) {
    if (g_signalNoted) {
        // The event loop has not taken the first one (a program stuck in a long call): a
        // second ending signal ends the program at once, as it did before there was a rescue.
        std::signal(signal, SIG_DFL);
        // The signal is blocked while its own handler runs, so the raised one takes effect as this
        // returns.
        std::raise(signal);
        return;
    }
    g_signalNoted = 1;
    // The interrupted code may be about to read errno after a failed call of its own, and write
    // can change it.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    (void)!::write(g_signalPipe[1], &byte, 1); // a full pipe holds a signal already
    errno = saved;
}

// lstat does not follow links, so a link that leads nowhere still counts as taken; CReplaceFile
// would otherwise write through it.
bool taken(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 || errno != ENOENT;
}

void askToSaveAtLogout(QSessionManager& manager) {
    CWinApp* app = AfxGetApp();
    CWnd* window = app ? app->m_pMainWnd : nullptr;
    if (!window || !IsWindow(window->m_hWnd) || !manager.allowsInteraction()) {
        return; // without a question, an ending signal still keeps the changes
    }
    BOOL result = TRUE;
    try {
        result = window->OnQueryEndSession();
    } catch (const CException& e) {
        e.ReportError(); // a Save that failed: the session waits, the changes stay
        result = FALSE;
    }
    if (!result) {
        manager.cancel();
    }
    // Ends the interaction that allowsInteraction granted, so that the session manager can go on
    // to other programs.
    manager.release();
}

} // namespace

std::string RescueNameFor(const CString& strFileName, const std::string& folder) {
    const std::string& name = strFileName.str();
    const std::string base = name.empty() || name == "noname"
                                 ? (std::filesystem::path(folder) / "noname").string()
                                 : name;
    std::string candidate = base + ".save";
    // With "a.txt.save" and "a.txt.save.1" both there, n reaches 2 and the result is
    // "a.txt.save.2".
    for (unsigned n = 1; taken(candidate); ++n) {
        candidate = base + ".save." + std::to_string(n);
    }
    return candidate;
}

std::string RescueBuffer(COleSafeArray& data, const CString& strFileName,
                         const std::string& folder) {
    std::string path = RescueNameFor(strFileName, folder);
    // A copy put aside, not a Save: the buffer still comes from its own file, which a later Save
    // compares with, so the copy is written under an origin of its own.
    struct OriginKept {
        SAFEARRAY* array;
        std::shared_ptr<ole::ArrayOrigin> origin;
        ~OriginKept() { ole::SetArrayOrigin(array, std::move(origin)); }
    } kept{data.parray, ole::ArrayOriginOf(data.parray)};
    // kept has read the old origin before this clears it. Its destructor runs after that of file,
    // on an exception too, and so replaces whatever origin Commit gave the buffer.
    ole::SetArrayOrigin(data.parray, nullptr);
    CReplaceFile file(path.c_str());
    {
        COleSafeArrayAccess access(data);
        const DWORD nElements = data.GetOneDimSize();
        DWORD nDone = 0;
        while (nDone < nElements) {
            // Pieces of at most 1 GiB: 3,000,000,000 elements go as 1,073,741,824 twice and then
            // 852,516,352. The offset moves in bytes, so elements must be one byte each. An empty
            // buffer skips the loop and goes straight to Commit.
            const UINT nCount = std::min<DWORD>(nElements - nDone, 1u << 30);
            file.Write(access.GetData() + nDone, nCount);
            nDone += nCount;
        }
    }
    file.Commit();
    return path;
}

void EndBySignal(int signal, bool raise) {
    CWinApp* app = AfxGetApp();
    CWnd* window = app ? app->m_pMainWnd : nullptr;
    CString strFileName;
    COleSafeArray* data =
        window && IsWindow(window->m_hWnd) ? window->GetUnsavedBuffer(strFileName) : nullptr;
    if (data) {
        const char* program = app->m_pszExeName ? app->m_pszExeName : "program";
        const std::string what = strFileName.IsEmpty() || strFileName == "noname"
                                     ? std::string("the new buffer")
                                     : strFileName.str();
        // Neither catch stops the ending: a failed rescue is reported and control still reaches
        // the raise. current_path is called inside the try because it throws when the working
        // folder is gone.
        try {
            const std::string saved =
                RescueBuffer(*data, strFileName, std::filesystem::current_path().string());
            std::fprintf(stderr, "%s: ended by %s: the unsaved changes of %s are in %s\n", program,
                         sigabbrev_np(signal), what.c_str(), saved.c_str());
        } catch (const CException& e) {
            std::fprintf(stderr, "%s: ended by %s: the unsaved changes of %s are lost: %s\n",
                         program, sigabbrev_np(signal), what.c_str(),
                         e.GetErrorText().str().c_str());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: ended by %s: the unsaved changes of %s are lost: %s\n",
                         program, sigabbrev_np(signal), what.c_str(), e.what());
        }
    }
    if (raise) {
        // With the default action back, the raise ends the process by the signal itself, which is
        // what the parent then sees as the cause.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

void WatchSessionEnd() {
    static bool watching = false;
    if (watching || !QCoreApplication::instance()) {
        return;
    }
    // Set only once an application object exists, so a call that came too early can be repeated.
    watching = true;
    // Non-blocking, so that the handler cannot hang on a full pipe; close-on-exec, so that
    // programs started from here do not inherit it.
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return; // the signals keep their default: the program ends as it did
    }
    auto* notifier =
        new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        unsigned char byte = 0;
        if (::read(g_signalPipe[0], &byte, 1) == 1) {
            EndBySignal(byte);
        }
    });
    // The handlers go in last, when the pipe they write to and the notifier that reads it are
    // ready.
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    // System calls that the signal interrupts are resumed where the platform allows it, instead of
    // failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Direct, because the session manager must be answered before the signal's emission
        // returns.
        QObject::connect(gui, &QGuiApplication::commitDataRequest, gui, askToSaveAtLogout,
                         Qt::DirectConnection);
    }
}

} // namespace afx::detail
