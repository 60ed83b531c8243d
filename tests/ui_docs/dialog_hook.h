#pragma once

// Answers modal dialogs in window tests: a failed expectation is a test failure, and a dialog
// nobody expected is dismissed with Cancel instead of waiting for a user.
#include <gtest/gtest.h>

#include <functional>

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include "documents/document_import.h"
#include "tests/support/file_chooser.h"
#include "tests/support/gui_test.h"

class GTestModalHook : public wxTestingModalHook {
  public:
    GTestModalHook(const char* file, int line, const char* func)
        : wxTestingModalHook(file, line, func) {}

  protected:
    int Enter(wxDialog* dlg) override {
        const int answer = wxTestingModalHook::Enter(dlg);
        return answer == wxID_NONE ? wxID_CANCEL : answer;
    }
    void ReportFailure(const wxString& msg) override { ADD_FAILURE() << msg.utf8_string(); }
};

#undef wxTEST_DIALOG_HOOK_CLASS
#define wxTEST_DIALOG_HOOK_CLASS GTestModalHook

/// Runs code that must not show any modal dialog.
#define EXPECT_NO_DIALOG(code)                                       \
    {                                                                \
        GTestModalHook no_dialog_hook(__FILE__, __LINE__, __func__); \
        code;                                                        \
    }

/// A message box whose text and caption are checked before it is answered.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage> {
  public:
    ExpectMessage(const wxString& text, const wxString& caption, long buttons, int answer)
        : m_text(text), m_caption(caption), m_buttons(buttons), m_answer(answer) {}

  protected:
    int OnInvoked(wxMessageDialog* dlg) const override {
        EXPECT_EQ(dlg->GetMessage().utf8_string(), m_text.utf8_string());
        EXPECT_EQ(dlg->GetTitle().utf8_string(), m_caption.utf8_string());
        EXPECT_EQ(dlg->GetMessageDialogStyle() & (wxOK | wxYES_NO | wxCANCEL), m_buttons);
        return m_answer;
    }

  private:
    wxString m_text;
    wxString m_caption;
    long m_buttons;
    int m_answer;
};

/// A file dialog whose title, wildcard and style are checked; `path` is chosen, or the dialog
/// is cancelled when `answer` is wxID_CANCEL. `afterChoice` runs once the path is chosen.
class ExpectFileDialog : public wxExpectModalBase<wxFileDialog, ExpectFileDialog> {
  public:
    ExpectFileDialog(const wxString& title, long style, const wxString& path, int answer = wxID_OK,
                     std::function<void()> afterChoice = {})
        : m_title(title),
          m_style(style),
          m_path(path),
          m_answer(answer),
          m_afterChoice(std::move(afterChoice)) {}

  protected:
    int OnInvoked(wxFileDialog* dlg) const override {
        EXPECT_EQ(dlg->GetMessage().utf8_string(), m_title.utf8_string());
        // Open offers every document kind; Save writes text only.
        EXPECT_EQ(dlg->GetWildcard().utf8_string(),
                  (m_style & wxFD_OPEN) ? OpenDocumentWildcard() : "Text File|*.txt");
        EXPECT_EQ(dlg->GetWindowStyle() &
                      (wxFD_OPEN | wxFD_SAVE | wxFD_OVERWRITE_PROMPT | wxFD_FILE_MUST_EXIST),
                  m_style);
        if (m_answer != wxID_OK) {
            WaitForFileChooser(dlg);
            return m_answer;
        }
        ChooseInFileDialog(dlg, m_path);
        if (m_afterChoice) m_afterChoice();
        return m_answer;
    }

  private:
    wxString m_title;
    long m_style;
    wxString m_path;
    int m_answer;
    std::function<void()> m_afterChoice;
};
