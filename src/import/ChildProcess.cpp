#include "ChildProcess.h"

#include <QElapsedTimer>
#include <QThread>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEK_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(VEK_SANITIZED)
#include <sanitizer/common_interface_defs.h>
#define VEK_SANITIZED 1
#endif

namespace vek {

std::optional<int> ChildProcess::run(const std::function<int()> &work, int seconds)
{
    const pid_t child = fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        // A crash here ends the child with the default action: the program's own crash
        // handling (and a sanitizer's report files) belong to the parent.
        for (int signal : {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE})
            ::signal(signal, SIG_DFL);
#ifdef VEK_SANITIZED
        __sanitizer_set_death_callback(nullptr);
#endif
        _exit(work());
    }
    int status = 0;
    QElapsedTimer waited;
    waited.start();
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (waited.elapsed() > qint64(seconds) * 1000) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return std::nullopt;
        }
        QThread::msleep(waited.elapsed() < 100 ? 1 : 20);
    }
    if (!WIFEXITED(status))
        return std::nullopt;
    return WEXITSTATUS(status);
}

} // namespace vek
