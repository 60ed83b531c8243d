/*
 * Builds a test's private data folder: the shared catalogue is copied, the shared environment is
 * linked on request, and XDG_DATA_HOME points there until the destructor restores it.
 */
#include "tests/piper/piper_test_data.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

PiperTestData::PiperTestData(bool withEnvironment) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    m_hadSaved = saved != nullptr;
    // Copied, because setenv below may invalidate the pointer from getenv.
    if (saved) m_saved = saved;
    fs::create_directories(m_dir.File("parlance/piper-catalogue"));
    if (withEnvironment)
        fs::create_directory_symlink(Shared("parlance/piper"), m_dir.File("parlance/piper"));
    fs::copy_file(Shared("parlance/piper-catalogue/voices.json"),
                  m_dir.File("parlance/piper-catalogue/voices.json"));
    ::setenv("XDG_DATA_HOME", m_dir.Path().c_str(), 1);
}

PiperTestData::~PiperTestData() {
    if (m_hadSaved)
        ::setenv("XDG_DATA_HOME", m_saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

std::string PiperTestData::Shared(const std::string& name) {
    return std::string(PIPER_TEST_DATA) + "/" + name;
}

void PiperTestData::CopyVoice(const std::string& key, const std::string& as, bool aligned) const {
    // The constructor makes no voice folder, so it is created here; an existing one is no error.
    // copy_file throws if the target exists, so each name can be used once per test.
    fs::create_directories(Voices() + "/.aligned");
    for (const char* suffix : {".onnx", ".onnx.json"})
        fs::copy_file(Shared("parlance/voices/" + key + suffix), Voices() + "/" + as + suffix);
    if (aligned)
        fs::copy_file(Shared("parlance/voices/.aligned/" + key + ".onnx"),
                      Voices() + "/.aligned/" + as + ".onnx");
}
