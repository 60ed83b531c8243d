#pragma once

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/module_abi.h"

/// The folders where a module of this program may be, best first: the executable's own folder,
/// then lib/parlance beside the folder above it (an installed program: bin/ and lib/parlance/).
/// A program of the build tree outside its bin folder (tests, benchmarks) also looks in that bin
/// folder; a copied or installed program never does, so it cannot pick up another build's
/// modules.
inline std::vector<std::string> ProgramModuleFolders(const std::string& executable) {
    // Without the executable's own path nothing is looked for: never in the current folder.
    if (executable.empty() || executable[0] != '/') return {};
    const std::string folder = executable.substr(0, executable.rfind('/') + 1);
    std::vector<std::string> folders{folder};
    if (folder.size() > 1) {
        const std::string above = folder.substr(0, folder.rfind('/', folder.size() - 2) + 1);
        folders.push_back(above + "lib/parlance/");
    }
#if defined(PARLANCE_MODULE_DIR) && defined(PARLANCE_BUILD_DIR)
    // The executable's path has its links resolved; the build folder's may not.
    char* real = ::realpath(PARLANCE_BUILD_DIR, nullptr);
    const std::string build = std::string(real ? real : PARLANCE_BUILD_DIR) + "/";
    std::free(real);
    if (executable.compare(0, build.size(), build) == 0)
        folders.push_back(std::string(PARLANCE_MODULE_DIR) + "/");
#endif
    return folders;
}

/// A function of a module (lib<module>.so in one of ProgramModuleFolders), loaded on first use:
/// the libraries behind it cost their loading only to the runs that need them. A module whose
/// ParlanceModuleAbi differs from the program's is refused. Null, with `error` set and said
/// once on standard error, when the module is missing, refused or lacks the function.
/// A module is never unloaded.
inline void* ProgramModuleFunction(const char* module, const char* function, std::string* error) {
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    const std::string executable = n > 0 ? std::string(exe, static_cast<size_t>(n)) : "";
    const std::string file = std::string("lib") + module + ".so";
    std::string path;
    for (const std::string& folder : ProgramModuleFolders(executable)) {
        if (::access((folder + file).c_str(), F_OK) == 0) {
            path = folder + file;
            break;
        }
    }
    void* found = nullptr;
    if (path.empty()) {
        *error = file + " is not beside " + (executable.empty() ? "the program" : executable);
    } else if (void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); !handle) {
        const char* why = ::dlerror();
        *error = why ? why : "cannot load " + path;
    } else {
        using AbiFunction = int (*)();
        auto abi = reinterpret_cast<AbiFunction>(::dlsym(handle, "ParlanceModuleAbi"));
        const int version = abi ? abi() : 0;
        if (version != kParlanceModuleAbi) {
            *error = path + " belongs to another build of Parlance (module version " +
                     std::to_string(version) + ", this program needs " +
                     std::to_string(kParlanceModuleAbi) + "): not used";
            ::dlclose(handle);
        } else if (!(found = ::dlsym(handle, function))) {
            *error = std::string(function) + " is missing from " + path;
        }
    }
    if (!found) std::fprintf(stderr, "parlance: %s\n", error->c_str());
    return found;
}
