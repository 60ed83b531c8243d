#pragma once

#include <functional>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>
#include <wx/testing.h>
#include <wx/weakref.h>

#include "speech/clsmactts.h"
#include "tests/support/temp_dir.h"
#include "ui/common/speaker_choice.h"
#include "ui/mini/frmmini.h"

class MiniPicture;
class wxFrame;
class wxScrollBar;
class wxStaticText;

/// Answers one modal dialog of type T with whatever `act` does and returns.
template <class T>
class Answer : public wxModalExpectation {
  public:
    explicit Answer(std::function<int(T*)> act) : m_act(std::move(act)) {}
    int Invoke(wxDialog* dialog) const override {
        T* typed = dynamic_cast<T*>(dialog);
        return typed ? m_act(typed) : wxID_NONE;
    }

  protected:
    wxString GetDefaultDescription() const override { return typeid(T).name(); }

  private:
    std::function<int(T*)> m_act;
};

/// A program folder of its own, three voices, and a stand-in for the hidden main window with
/// the controls the MiniBoard keeps in step: panel 10002 holding speed bar 10009, speaker choice
/// 10010 and the "Speed" label.
class MiniBoardTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    /// Writes Settings.xml; `showText` null leaves the "IsShowText" key out.
    void WriteSettings(const char* showText, const char* watch = "false");
    std::string Setting(const char* key) const;

    /// Opens a MiniBoard as the main window does and waits until it is on screen.
    frmmini* OpenMini();
    MiniPicture* Picture(int id) const;
    /// Sends a left press (or release) to a control, as a click on it would.
    void LeftDown(int id);
    void LeftUp(int id);
    /// Whether the MiniBoard object still exists.
    bool MiniAlive() const { return mini.get() != nullptr; }

    TempDir dir;
    wxWeakRef<frmmini> mini;
    wxFrame* mainFrame = nullptr;
    SpeakerChoice* mainSpeaker = nullptr;
    wxScrollBar* mainSpeed = nullptr;
    wxStaticText* mainSpeedLabel = nullptr;

  private:
    VoiceList m_savedVoices;
};
