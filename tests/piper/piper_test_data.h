#pragma once

#include <string>

#include "tests/support/temp_dir.h"

/// A data folder of its own for a test that changes Piper's voices: XDG_DATA_HOME points into
/// it while the object lives. It shares the environment set up once for all tests (a link to
/// it: an environment cannot be moved) and starts with the catalogue fetched then and no voices.
class PiperTestData {
  public:
    explicit PiperTestData(bool withEnvironment = true);
    ~PiperTestData();
    PiperTestData(const PiperTestData&) = delete;
    PiperTestData& operator=(const PiperTestData&) = delete;

    /// The XDG_DATA_HOME of the test.
    const std::string& Path() const { return m_dir.Path(); }
    /// The voice folder of the test: Path()/parlance/voices.
    std::string Voices() const { return m_dir.File("parlance/voices"); }
    /// Copies a voice of the shared set into the test's voice folder under the name `as`
    /// (model and configuration; the patched copy too when `aligned`).
    void CopyVoice(const std::string& key, const std::string& as, bool aligned = false) const;
    /// The shared set's file (e.g. "parlance/voices/en_US-john-medium.onnx").
    static std::string Shared(const std::string& name);

  private:
    TempDir m_dir;
    std::string m_saved;
    bool m_hadSaved = false;
};
