// Times the pronunciation list with many pairs: save, load, and the editor's refresh, add and
// close. Run under an X server: bench_pronunciation [pairs] [--hold seconds]. With --hold the
// editor stays on screen that long after the timings, for a look at it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "base/globals.h"
#include "pronunciation/pe_file.h"
#include "pronunciation/pronunciation_store.h"
#include "pronunciation/ui/frmproeditor.h"

namespace {

using Clock = std::chrono::steady_clock;

// Reads the clock itself, so the call must come straight after the work being timed.
double Ms(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

template <typename F>
void Report(const char* what, int rounds, F run) {
    // Sorted below, so the middle element is the median: index 4 of 9 rounds, index 2 of 5. With
    // no rounds there would be no element to read, so `rounds` must be at least 1.
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        run();
        times.push_back(Ms(start));
    }
    std::sort(times.begin(), times.end());
    std::printf("%-44s median %8.1f ms   min %8.1f ms   max %8.1f ms   (%d runs)\n", what,
                times[times.size() / 2], times.front(), times.back(), rounds);
}

// Frees the global list and builds a new one, changing pointer and length together since the
// list's users rely on both. The & and < in the replacements cannot stand raw in XML text.
void FillList(int count) {
    delete[] WordReplace;
    WordReplace = new WordPair[count];
    WordReplaceLen = count;
    for (int i = 0; i < count; ++i) {
        WordReplace[i].find = wxString::Format("word%d", i);
        WordReplace[i].replace = wxString::Format("replacement & <%d>", i);
    }
}

class BenchApp : public wxApp {
  public:
    bool OnInit() override {
        wxInitAllImageHandlers();
        int count = 10000;
        int hold = 0;
        for (int i = 1; i < argc; ++i) {
            const wxString arg = argv[i];
            // The inner ++i consumes the value, so that `--hold 5 200` gives a hold of 5 s and 200
            // pairs rather than taking 5 as a count.
            if (arg == "--hold" && i + 1 < argc)
                hold = std::atoi(argv[++i].utf8_str());
            else
                count = std::atoi(arg.utf8_str());
        }
        const char* folder = std::getenv("PARLANCE_BENCH_DIR");
        g_AppPath = folder ? wxString::FromUTF8(folder) : wxFileName::CreateTempFileName("pe");
        if (!folder) {
            // CreateTempFileName leaves an empty file holding the name; it has to go before a
            // folder can take its place.
            wxRemoveFile(g_AppPath);
            wxMkdir(g_AppPath);
        }
        g_picPath = g_AppPath + "/";
        const wxString path = g_AppPath + "/PE.xml";
        std::printf("%d pairs in %s\n", count, static_cast<const char*>(path.utf8_str()));

        FillList(count);
        Report("SaveWordXml", 9, [&] { SaveWordXml(path); });
        Report("  of which the bytes (no file, no fsync)", 9,
               [&] { WritePeFile(PeFileHead(), WordReplace, WordReplaceLen); });
        // Reads back the file that the SaveWordXml rounds left at `path`, so it has to follow
        // them.
        Report("LoadWordXml", 9, [&] { LoadWordXml(path); });
        Report("ModifyWordPE(-1) append", 9, [&] { ModifyWordPE(-1, "a", "b"); });
        Report("DeleteWordPE(0)", 9, [&] { DeleteWordPE(0); });
        // Back to exactly `count` generated pairs, whatever the append and delete rounds did to
        // the list.
        FillList(count);

        frmproeditor* dlg = nullptr;
        Report("editor created and filled", 1, [&] { dlg = new frmproeditor(nullptr, wxID_ANY); });
        dlg->Show();
        Report("editor refresh", 5, [&] { dlg->RefreshGrid(); });
        dlg->m_txtSource->SetValue("Dr.");
        dlg->m_txtReplace->SetValue("doctor");
        Report("Add to list (append and refresh)", 5, [&] {
            // ProcessEvent runs the button's handler before it returns, so the handler's whole
            // work falls inside the timing.
            wxCommandEvent click(wxEVT_BUTTON, frmproeditor::ID_BTN_ADD);
            dlg->GetEventHandler()->ProcessEvent(click);
        });
        dlg->m_grid->SelectRow(2);
        // The second argument adds row 4 to the selection instead of replacing row 2.
        dlg->m_grid->SelectRow(4, true);
        Report("Delete of two selected rows", 1, [&] {
            wxCommandEvent click(wxEVT_BUTTON, frmproeditor::ID_BTN_DELETE);
            dlg->GetEventHandler()->ProcessEvent(click);
        });
        // Runs after OnInit has returned, so it holds its own copy of the pointer. One round only,
        // as the dialog can be deleted just once.
        auto finish = [dlg, this] {
            Report("editor closed (destroy saves the list)", 1, [&] { delete dlg; });
            ExitMainLoop();
        };
        if (hold > 0) {
            dlg->m_grid->MakeCellVisible(0, 0);
            dlg->m_grid->SelectRow(1);
            m_timer.Bind(wxEVT_TIMER, [finish](wxTimerEvent&) { finish(); });
            m_timer.StartOnce(hold * 1000);
        } else {
            // Deferred until the event loop runs, because ExitMainLoop needs a running loop to
            // end.
            CallAfter(finish);
        }
        return true;
    }

  private:
    // A member, because a timer local to OnInit would be destroyed, and so stopped, before it
    // fired.
    wxTimer m_timer;
};

}  // namespace

wxIMPLEMENT_APP(BenchApp);
