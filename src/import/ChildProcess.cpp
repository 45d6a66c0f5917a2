#include "ChildProcess.h"

#include <QElapsedTimer>
#include <QThread>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vek {

std::optional<int> ChildProcess::run(const std::function<int()> &work, int seconds)
{
    const pid_t child = fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0)
        _exit(work());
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
