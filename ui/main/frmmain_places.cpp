// The main window's part in keeping the reading place of a document and its bookmarks: the
// Bookmarks menu and the file commands' hand-over of the place.
#include "ui/main/frmmain.h"

#include <algorithm>

#include <wx/menu.h>
#include <wx/textdlg.h>

#include "speech/clsmactts.h"
#include "ui/main/document_place.h"
#include "ui/main/editor_box.h"
#include "ui/main/place_words.h"

void frmmain::DocumentLeaving() {
    m_place->Keep();
}

void frmmain::DocumentArrived(const wxString& path) {
    DocumentShown(path, true);
    ShowFooterNotice(m_place->Opened(path));
    FillBookmarksMenu();
}

void frmmain::KeepReadingPlace() {
    m_place->Keep();
}

void frmmain::ShowFooterNotice(const wxString& notice) {
    if (notice == m_footerNotice) return;
    m_footerNotice = notice;
    ShowSpeakerName();
}

void frmmain::FillBookmarksMenu() {
    while (m_bookmarksMenu->GetMenuItemCount() > 0)
        m_bookmarksMenu->Destroy(m_bookmarksMenu->FindItemByPosition(0));
    const bool kept = m_place->HasDocument();
    const std::vector<Bookmark>& marks = m_place->Bookmarks();
    m_bookmarksMenu->Append(ID_MENU_ADDBOOKMARK, _("&Add Bookmark...\tCtrl+B"))
        ->Enable(kept && marks.size() < ReadingPlaces::kMostBookmarks);
    // Submenus, as File > Open Recent: every item of the menu keeps an access key of its own.
    auto* going = new wxMenu;
    auto* deleting = new wxMenu;
    m_bookmarksMenu->AppendSubMenu(going, _("&Go To Bookmark"));
    m_bookmarksMenu->AppendSubMenu(deleting, _("&Delete Bookmark"))->Enable(!marks.empty());
    if (marks.empty()) {
        going
            ->Append(
                ID_MENU_BOOKMARK_FIRST,
                kept ? _("No bookmarks") : _("Bookmarks are kept for documents opened from a file"))
            ->Enable(false);
        return;
    }
    for (size_t i = 0; i < marks.size(); ++i) {
        wxString label = wxString::FromUTF8(marks[i].name);
        label.Replace("&", "&&");
        const int offset = static_cast<int>(i);
        // The first nine take their number as access key, as in File > Open Recent.
        if (i < 9) label = wxString::Format("&%d ", offset + 1) + label;
        going->Append(ID_MENU_BOOKMARK_FIRST + offset, label);
        deleting->Append(ID_MENU_UNBOOKMARK_FIRST + offset, label);
    }
}

void frmmain::OnAddBookmarkClick(wxCommandEvent&) {
    if (!m_place->HasDocument()) return;
    // While reading, the word being spoken is where the user is; else the caret.
    const long pos = isidle && !ispause ? editor->CharInsertionPoint() : m_place->CurrentPlace();
    const long from = std::max(0L, pos - 2000);
    const wxString around = editor->CharRange(from, std::min(editor->CharCount(), pos + 400));
    const wxString offered = BookmarkNameAt(around, pos - from);
    wxTextEntryDialog dialog(this, _("Name of the bookmark:"), _("Add Bookmark"), offered);
    if (dialog.ShowModal() != wxID_OK) return;
    wxString name = dialog.GetValue();
    name.Trim(true).Trim(false);
    if (name.empty()) name = offered;
    m_place->AddBookmark(pos, name);
    FillBookmarksMenu();
}

void frmmain::OnBookmarkClick(wxCommandEvent& event) {
    const size_t i = static_cast<size_t>(event.GetId() - ID_MENU_BOOKMARK_FIRST);
    // An audio file being written is not given up for a jump.
    if (i >= m_place->Bookmarks().size() || isexporting) return;
    const long pos = m_place->Bookmarks()[i].pos;
    // Play then reads from the bookmark: a reading under way ends first.
    if (!isidle || ispause) {
        ChangeStatStoped();
        clsvoice().Stop();
    }
    editor->SetCharInsertionPoint(pos);
    editor->EnsureCaretVisible();
    m_place->PlacedAt(pos);
    m_place->Keep();
    editor->SetFocus();
}

void frmmain::OnDeleteBookmarkClick(wxCommandEvent& event) {
    const size_t i = static_cast<size_t>(event.GetId() - ID_MENU_UNBOOKMARK_FIRST);
    if (i >= m_place->Bookmarks().size()) return;
    m_place->RemoveBookmark(i);
    FillBookmarksMenu();
}
