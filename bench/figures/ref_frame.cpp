// The start-up reference: the least a wxWidgets program does to put a frame of the main window's
// size on screen. At the first idle after the frame is on screen it prints the monotonic clock
// (ns) and ends, the same rule PARLANCE_EXIT_WHEN_SHOWN applies to the program.
#include <chrono>
#include <cstdio>

#include <wx/app.h>
#include <wx/frame.h>

namespace {

class RefApp : public wxApp {
  public:
    bool OnInit() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "Parlance", wxDefaultPosition, wxSize(790, 580));
        frame_->Centre();
        frame_->Show(true);
        Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
            event.Skip();
            if (!frame_->IsShownOnScreen()) {
                event.RequestMore();
                return;
            }
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            std::printf("shown %lld\n",
                        static_cast<long long>(std::chrono::nanoseconds(now).count()));
            std::fflush(stdout);
            ExitMainLoop();
        });
        return true;
    }

  private:
    wxFrame* frame_ = nullptr;
};

}  // namespace

wxIMPLEMENT_APP(RefApp);
