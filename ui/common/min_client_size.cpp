#include "ui/common/min_client_size.h"

#include <wx/sizer.h>
#include <wx/toplevel.h>

void KeepMinClientSize(wxTopLevelWindow* window) {
    const auto apply = [window] {
        const wxSize least = window->GetSizer()->GetMinSize();
        if (window->GetMinClientSize() != least) window->SetMinClientSize(least);
    };
    apply();
    // A new frame size shows up as a size event; the minimum is then measured again.
    window->Bind(wxEVT_SIZE, [apply](wxSizeEvent& event) {
        apply();
        event.Skip();
    });
}
