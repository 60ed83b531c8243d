/*
 * Starts a Python child on one end of a socket pair and hands the caller the other end.
 */
#include "platform/piper/piper_spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

bool SpawnPiperProgram(const std::string& python, const std::string& script, const char* option,
                       int type, bool output_to_socket, pid_t* pid, int* fd, std::string* error) {
    int fds[2];
    // Both ends close on exec; the dup2 actions clear that flag on the copies at 0 and 1, so the
    // child inherits no other end.
    if (socketpair(AF_UNIX, type | SOCK_CLOEXEC, 0, fds) != 0) {
        *error = std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 0);
    if (output_to_socket)
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv{const_cast<char*>(python.c_str()), const_cast<char*>("-u"),
                            const_cast<char*>(script.c_str())};
    if (option) argv.push_back(const_cast<char*>(option));
    argv.push_back(nullptr);
    // posix_spawn returns the error number instead of setting errno, and does not search PATH.
    const int failed = posix_spawn(pid, python.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy open the caller would never read end of file after the child exits.
    close(fds[1]);
    if (failed != 0) {
        close(fds[0]);
        *error = python + ": " + std::strerror(failed);
        return false;
    }
    *fd = fds[0];
    return true;
}
