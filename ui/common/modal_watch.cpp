#include "ui/common/modal_watch.h"

#include <algorithm>
#include <vector>

#include <wx/modalhook.h>

namespace {

// Keeps the dialogs themselves: a dialog answered by another hook (a test's) is left again
// without having been entered here.
class ModalWatch : public wxModalDialogHook {
  public:
    bool Any() const { return !m_open.empty(); }

  protected:
    int Enter(wxDialog* dialog) override {
        m_open.push_back(dialog);
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override {
        auto it = std::find(m_open.begin(), m_open.end(), dialog);
        if (it != m_open.end()) m_open.erase(it);
    }

  private:
    std::vector<wxDialog*> m_open;
};

ModalWatch* g_watch = nullptr;

}  // namespace

void WatchModalDialogs() {
    if (g_watch) return;
    g_watch = new ModalWatch;  // lives as long as the program
    g_watch->Register();
}

bool IsModalDialogShown() {
    return g_watch && g_watch->Any();
}
