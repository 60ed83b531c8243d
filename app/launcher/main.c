/* parlance: chooses between the command line and the window program and becomes it by exec,
 * with the same arguments and process number. It links the C library alone, so neither of the
 * two pays for the other's libraries: a command loads no window library, the window no
 * command-line program first. Both are where the modules are: beside this executable in a
 * build, in lib/parlance beside the folder above it when installed. */
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

/* The window opens when every argument before a "--" names a file; anything starting with '-'
 * (or an empty argument) is a command or a mistake, which the command line reports. */
static int AsksForTheWindow(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--") == 0) return 1;
        if (argv[i][0] == '\0' || argv[i][0] == '-') return 0;
    }
    return 1;
}

/* Becomes `folder`/`name` when that can be run; otherwise returns, with `error` set. */
static void RunFrom(const char* folder, const char* name, char** argv, int* error) {
    char path[PATH_MAX];
    if (snprintf(path, sizeof path, "%s%s", folder, name) >= (int)sizeof path) return;
    if (access(path, X_OK) != 0) return;
    execv(path, argv);
    *error = errno;
}

int main(int argc, char** argv) {
    const char* name = AsksForTheWindow(argc, argv) ? "parlance-window" : "parlance-cli";
    int error = ENOENT;
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    char* slash = n > 0 ? (exe[n] = '\0', strrchr(exe, '/')) : NULL;
    if (slash) {
        slash[1] = '\0';
        RunFrom(exe, name, argv, &error);
        /* Installed: bin/parlance and lib/parlance/NAME. */
        slash[0] = '\0';
        char* up = strrchr(exe, '/');
        char folder[PATH_MAX];
        if (up) {
            up[1] = '\0';
            if (snprintf(folder, sizeof folder, "%slib/parlance/", exe) < (int)sizeof folder)
                RunFrom(folder, name, argv, &error);
        }
    }
    fprintf(stderr, "parlance: cannot start %s: %s\n", name, strerror(error));
    return 1;
}
