#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/string.h>

/// Stops the run with a message; a fuzzer reports the abort with the input that caused it.
[[noreturn]] void FuzzFail(const char* what);

/// Checks an invariant of the code under test; unlike assert it stays on in release builds.
#define FUZZ_CHECK(cond)                                                             \
    do {                                                                             \
        if (!(cond)) FuzzFail(#cond " (" __FILE__ ":" FUZZ_STRINGIFY(__LINE__) ")"); \
    } while (0)
#define FUZZ_STRINGIFY(x) FUZZ_STRINGIFY2(x)
#define FUZZ_STRINGIFY2(x) #x

/// A folder of this process under /dev/shm (or /tmp), removed at exit: file round trips stay in
/// memory so that each run is fast.
const std::string& FuzzScratchFolder();

/// Input bytes as text: UTF-8 when they are, otherwise each byte as its Latin-1 character.
wxString FuzzText(const std::string& bytes);

/// Splits the input at the first `count - 1` zero bytes into `count` parts (missing ones empty).
void FuzzSplit(const uint8_t* data, size_t size, std::string* parts, int count);
