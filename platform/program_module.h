#pragma once

#include <dlfcn.h>
#include <unistd.h>

#include <string>

/// A function of a module that lives beside the program's executable
/// (lib<module>.so in the executable's folder), loaded on first use: the libraries behind it
/// cost their loading only to the runs that need them. Programs of the build tree outside its
/// bin folder (tests, benchmarks) find the modules where the build put them
/// (PARLANCE_MODULE_DIR). Null, with `error` set, when the module or the function is missing.
/// A module is never unloaded.
inline void* ProgramModuleFunction(const char* module, const char* function, std::string* error) {
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string folder = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string();
    folder = folder.substr(0, folder.rfind('/') + 1);
    std::string path = folder + "lib" + module + ".so";
#ifdef PARLANCE_MODULE_DIR
    if (::access(path.c_str(), F_OK) != 0)
        path = std::string(PARLANCE_MODULE_DIR) + "/lib" + module + ".so";
#endif
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        *error = why ? why : "cannot load " + path;
        return nullptr;
    }
    void* found = ::dlsym(handle, function);
    if (!found) *error = std::string(function) + " is missing from " + path;
    return found;
}
