/*
 * Starts Xvfb as a child process, learns its display number through a pipe, then points DISPLAY
 * and Qt's xcb platform at it. The child's pid is file-level state so an exit handler can
 * terminate and reap it.
 */
#include "XServer.h"

#include <QByteArray>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t ServerPid = 0;

void StopServer()
{
    if (ServerPid <= 0) return;
    kill(ServerPid, SIGTERM);
    waitpid(ServerPid, nullptr, 0);
    ServerPid = 0;
}

}  // namespace

bool StartPrivateXServer(int width, int height)
{
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // The server writes the display number it chose to the pipe once it accepts clients.
        close(fds[0]);
        // A test process that crashes takes its server with it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        // Reached only when exec fails; the write end then closes, so the parent reads no number.
        _exit(127);
    }
    close(fds[1]);
    ServerPid = pid;
    std::atexit(StopServer);
    // Collects the display number up to a newline; end of file before any digit means the server
    // never came up.
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        StopServer();
        return false;
    }
    qputenv("DISPLAY", QByteArray(":") + QByteArray::fromStdString(number));
    qputenv("QT_QPA_PLATFORM", QByteArray("xcb"));
    return true;
}
