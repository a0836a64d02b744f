#include "PrivateXServer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

PrivateXServer::~PrivateXServer()
{
    if (pid <= 0)
        return;

    kill (pid, SIGTERM);

    int status = 0;
    while (waitpid (pid, &status, 0) < 0 && errno == EINTR) {}
}

bool PrivateXServer::start (std::string& error)
{
    int fds[2];

    if (pipe (fds) != 0)
    {
        error = std::string ("pipe: ") + std::strerror (errno);
        return false;
    }

    pid = fork();

    if (pid < 0)
    {
        error = std::string ("fork: ") + std::strerror (errno);
        close (fds[0]);
        close (fds[1]);
        return false;
    }

    if (pid == 0)
    {
        // The server goes with this process, also when Xlib's error handler ends it.
        prctl (PR_SET_PDEATHSIG, SIGTERM);
        close (fds[0]);

        // Quiet: it reports every display number it finds taken while it looks for a free one.
        const auto devNull = open ("/dev/null", O_WRONLY);

        if (devNull >= 0)
            dup2 (devNull, STDERR_FILENO);

        const auto fd = std::to_string (fds[1]);
        execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", (char*) nullptr);
        _exit (127);
    }

    close (fds[1]);

    // Xvfb writes its display number once it accepts connections.
    std::string number;
    char c = 0;
    ssize_t n = 0;

    while ((n = read (fds[0], &c, 1)) > 0 || (n < 0 && errno == EINTR))
    {
        if (n < 0)
            continue;

        if (c == '\n')
            break;

        number += c;
    }

    close (fds[0]);

    if (number.empty())
    {
        error = "Xvfb did not start";
        int status = 0;
        waitpid (pid, &status, 0);
        pid = -1;
        return false;
    }

    displayName = ":" + number;
    setenv ("DISPLAY", displayName.c_str(), 1);
    return true;
}
