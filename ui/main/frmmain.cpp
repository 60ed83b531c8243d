/*
 * Builds the main window around the text editor and turns menu, toolbar, picture, drop and
 * keyboard events into commands. Init clears the state, then Create makes the controls that the
 * handlers rely on. Commands that replace the document call DocumentLeaving first and, on success,
 * bring the title and menus up to date. The chosen voice and speed live in the globals
 * g_readerindex and g_speed, which SelectSpeaker and ShowSpeed copy into the controls. Before
 * another window takes over the speech channel, ChangeStatStoped and clsvoice().Stop() end the
 * reading here.
 */
#include "ui/main/frmmain.h"

#include <algorithm>
#include <vector>

#include <wx/choice.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/generic/statbmpg.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include "base/globals.h"
#include "platform/desktop_recent.h"
#include "pronunciation/ui/frmproeditor.h"
#include "ui/common/editor_font.h"
#include "speech/clsmactts.h"
#include "ui/common/vox_delivery.h"
#include "ui/batch/frmbatchconv.h"
#include "ui/common/file_drop_target.h"
#include "ui/common/modal_watch.h"
#include "ui/common/picture_button.h"
#include "ui/common/pictures.h"
#include "ui/common/scroll_bar_keys.h"
#include "ui/common/min_client_size.h"
#include "ui/common/screen_fit.h"
#include "ui/common/theme_colours.h"
#include "ui/common/voice_reload.h"
#include "ui/common/window_globals.h"
#include "ui/main/document_commands.h"
#include "ui/main/document_place.h"
#include "ui/main/editor_box.h"
#include "ui/main/footer_caption.h"
#include "ui/main/frmabout.h"
#include "ui/main/frmaddtag.h"
#include "ui/main/frmfind.h"
#include "ui/main/frmvoicechooser.h"
#include "ui/main/voice_folder_watch.h"
#include "ui/voices/frmgetvoices.h"
#include "ui/main/main_globals.h"
#include "ui/common/reading_text.h"
#include "ui/main/web_pages.h"
#include "ui/main/window_title.h"
#include "ui/mini/frmmini.h"
#include "ui/settings/frmsettings.h"

wxIMPLEMENT_DYNAMIC_CLASS(frmmain, wxFrame);

// Toolbar buttons reuse the menu ids and send the same event type, so one EVT_MENU entry serves
// both. A range entry takes every id from its first to its last, so those ids must stay
// consecutive; OnRecentClick gets its index by subtracting the first.
wxBEGIN_EVENT_TABLE(frmmain, wxFrame)
    EVT_CLOSE(frmmain::OnCloseWindow)
    EVT_SIZE(frmmain::OnSize)
    EVT_COMMAND_SCROLL(ID_SBAR_SPEED, frmmain::OnSbarSpeedScroll)
    EVT_CHOICE(ID_CHOICE_SPEAKER, frmmain::OnChoiceSpeakerSelected)
    EVT_COMMAND(wxID_ANY, EVT_VOICES_RELOADED, frmmain::OnVoicesReloaded)
    EVT_MENU(wxID_NEW, frmmain::OnNewClick)
    EVT_MENU(wxID_OPEN, frmmain::OnOpenClick)
    EVT_MENU(wxID_SAVE, frmmain::OnSaveClick)
    EVT_MENU(wxID_SAVEAS, frmmain::OnSaveasClick)
    EVT_MENU(wxID_COPY, frmmain::OnCopyClick)
    EVT_MENU(wxID_CUT, frmmain::OnCutClick)
    EVT_MENU(wxID_PASTE, frmmain::OnPasteClick)
    EVT_MENU(wxID_UNDO, frmmain::OnUndoClick)
    EVT_MENU(wxID_REDO, frmmain::OnRedoClick)
    EVT_MENU(wxID_FIND, frmmain::OnFindClick)
    EVT_MENU(wxID_REPLACE, frmmain::OnReplaceClick)
    EVT_MENU(wxID_ZOOM_IN, frmmain::OnZoomInClick)
    EVT_MENU(wxID_ZOOM_OUT, frmmain::OnZoomOutClick)
    EVT_MENU(ID_MENU_ADDTAGS, frmmain::OnMenuAddtagsClick)
    EVT_MENU(ID_MENU_PRONUNCIATIONEDITOR, frmmain::OnMenuPronunciationeditorClick)
    EVT_MENU(ID_MENU_BATCHCONVERTER, frmmain::OnMenuBatchconverterClick)
    EVT_MENU(ID_MENU_SETTINGS, frmmain::OnMenuSettingsClick)
    EVT_MENU(ID_MENU_HELPFILE, frmmain::OnMenuHelpfileClick)
    EVT_MENU(ID_MENU_VISITOURWEBSITE, frmmain::OnMenuVisitourwebsiteClick)
    EVT_MENU(ID_MENU_ADDMOREVOICES, frmmain::OnMenuAddmorevoicesClick)
    EVT_MENU(wxID_ABOUT, frmmain::OnAboutClick)
    EVT_MENU(ID_MENU_LISTEN, frmmain::OnMenuListenClick)
    EVT_MENU(ID_MENU_MINIBOARD, frmmain::OnMenuMiniboardClick)
    EVT_MENU(ID_MENU_SAVEAUDIO, frmmain::OnMenuSaveaudioClick)
    EVT_MENU(ID_MENU_HOTKEY, frmmain::OnMenuHotkeyClick)
    EVT_MENU(wxID_EXIT, frmmain::OnExitClick)
    EVT_MENU(ID_MENU_PLAYPAUSE, frmmain::OnMenuPlayPauseClick)
    EVT_MENU(ID_MENU_STOP, frmmain::OnMenuStopClick)
    EVT_MENU(ID_MENU_SAVEAUDIOFILE, frmmain::OnMenuSaveAudioFileClick)
    EVT_MENU(ID_MENU_CHOOSEVOICE, frmmain::OnMenuChooseVoiceClick)
    EVT_BUTTON(ID_BTN_VOICES, frmmain::OnMenuChooseVoiceClick)
    EVT_MENU(ID_MENU_GETVOICES, frmmain::OnMenuGetVoicesClick)
    EVT_MENU(ID_MENU_INSTALLNATURAL, frmmain::OnMenuGetVoicesClick)
    EVT_MENU_RANGE(ID_MENU_RECENT_FIRST, ID_MENU_RECENT_LAST, frmmain::OnRecentClick)
    EVT_MENU_RANGE(ID_MENU_SENTENCE_BACK, ID_MENU_PARAGRAPH_ON, frmmain::OnMenuSteerClick)
    EVT_MENU(ID_MENU_READFROMHERE, frmmain::OnMenuReadFromHereClick)
    EVT_MENU(ID_MENU_ADDBOOKMARK, frmmain::OnAddBookmarkClick)
    EVT_MENU_RANGE(ID_MENU_BOOKMARK_FIRST, ID_MENU_BOOKMARK_LAST, frmmain::OnBookmarkClick)
    EVT_MENU_RANGE(ID_MENU_UNBOOKMARK_FIRST, ID_MENU_UNBOOKMARK_LAST,
                   frmmain::OnDeleteBookmarkClick)
    EVT_VOX(frmmain::VoxEventProgress)
    EVT_TIMER(ID_HLTIMER, frmmain::OnTimerTick)
wxEND_EVENT_TABLE()

    ;

namespace {
// Every picture the layout and the toolbar name; any other name gives no picture.
const char* const kPictures[] = {
    "l1.png",
    "mainplay_normal.png",
    "pause_normal.png",
    "mainstop1_normal.png",
    "saveaudio_normal.png",
    "l2.png",
    "l3.png",
    "r_top1.png",
    "r_top2.png",
    "r_top3.png",
    "r_mid1.png",
    "r_mid2.png",
    "r_bot0.png",
    "paul_normal.png",
    "kate_normal.png",
    "morevoices_normal.png",
    "r_bot1.png",
    "miniboard_normal.png",
    "r_bot2.png",
    "about.png",
    "new.png",
    "open.png",
    "save.png",
    "cut.png",
    "copy.png",
    "paste.png",
    "undo.png",
    "setting.png",
};

// A picture the user clicks: drawn by the program itself so that it receives the mouse, and
// reached by the keyboard and screen readers under `name`.
wxStaticBitmapBase* NewButtonPicture(wxWindow* parent, wxWindowID id, const wxString& name,
                                     const wxBitmapBundle& bitmap, const wxPoint& pos,
                                     const wxSize& size, long style) {
    // The result is a PictureButton behind a base pointer; CreateControls counts on that when it
    // casts btn_miniboard back to set its focus area.
    return new PictureButton(parent, id, bitmap, name, pos, size, style);
}

wxStaticBitmapBase* NewPicture(wxWindow* parent, const wxBitmapBundle& bitmap, const wxPoint& pos,
                               const wxSize& size, long style) {
    return new wxStaticBitmap(parent, wxID_STATIC, bitmap, pos, size, style);
}

}  // namespace

frmmain::frmmain() {
    Init();
}

frmmain::frmmain(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                 const wxSize& size, long style) {
    Init();
    Create(parent, id, caption, pos, size, style);
}

// The comparisons leave a global alone when it already points elsewhere, as g_parent does once the
// batch converter has opened. The editor is a child window, deleted by the base destructor after
// this body, so gtxtbox is cleared while the editor still exists, and the null tests in frmfind
// hold from then on.
frmmain::~frmmain() {
    if (hltimer) hltimer->Stop();
    delete hltimer;
    if (gtxtbox == editor) gtxtbox = nullptr;
    if (g_parent == this) g_parent = nullptr;
    if (frm_ptr_frmmain == this) {
        frm_ptr_frmmain = nullptr;
        SetMainWindow(nullptr);
    }
}

// CreateControls sets the sizer that gives the layout its minimum, so it has to come before
// KeepMinClientSize. A false result means that no control was made and the pointers from Init are
// still null.
bool frmmain::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                     const wxSize& size, long style) {
    if (!wxFrame::Create(parent, id, caption, pos, size, style, "frame")) return false;
    // The margin around the editor continues its page: white, or the dark theme's page colour.
    SetBackgroundColour(CurrentReadingColours().back);
    CreateControls();
    // Smaller than its layout's minimum, the window would clip the reading controls.
    KeepMinClientSize(this);
    FitOnScreen(this);
    formload();
    return true;
}

void frmmain::Init() {
    m_toppanel = nullptr;
    m_topbg = nullptr;
    btn_play = nullptr;
    btn_pause = nullptr;
    btn_stop = nullptr;
    btn_mp3 = nullptr;
    m_leftfiller = nullptr;
    m_controlpanel = nullptr;
    m_controlbg = nullptr;
    lbl_speed = nullptr;
    sbar_speed = nullptr;
    choice_speaker = nullptr;
    btn_voices = nullptr;
    m_topfiller = nullptr;
    editor = nullptr;
    m_rightfiller = nullptr;
    m_bottombg = nullptr;
    btn_paul = nullptr;
    btn_kate = nullptr;
    btn_more = nullptr;
    m_bottomfiller = nullptr;
    btn_miniboard = nullptr;
    m_findform = nullptr;
    m_addtagform = nullptr;
    IsFindFormShow = false;
    IsAddTagFormShow = false;

    // Nothing is being read yet. With isidle set, the Play/Pause command starts a reading; the
    // voice chooser and the pronunciation editor look at both flags to see whether they must stop
    // one first.
    ispause = 0;
    isidle = 1;
    hltimer = nullptr;
    readbase = 0;
    hlend = 0;
    hlbusy = false;
    endedwhilepaused = false;

    untitled = true;
    isexporting = false;
    exportpath.clear();
    // From here on the global names this window, although Create has not made any control yet:
    // code that comes in through it can meet null members.
    frm_ptr_frmmain = this;
    SetMainWindow(this);
    WatchModalDialogs();
}

void frmmain::CreateControls() {
    auto* menuBar = new wxMenuBar;
    auto* file = new wxMenu;
    // An item with a stock id and an empty label takes its wording, and its shortcut where there
    // is one, from wxWidgets.
    file->Append(wxID_NEW, wxEmptyString);
    file->AppendSeparator();
    file->Append(wxID_OPEN, wxEmptyString);
    // This submenu and the bookmarks menu are kept in fields because their items are rebuilt while
    // the program runs; the menu bar owns them, so nothing here deletes them.
    m_recentMenu = new wxMenu;
    file->AppendSubMenu(m_recentMenu, _("Open &Recent"));
    file->Append(wxID_SAVE, wxEmptyString);
    file->Append(wxID_SAVEAS, wxEmptyString);
    file->AppendSeparator();
    file->Append(wxID_EXIT, wxEmptyString);
    menuBar->Append(file, _("&File"));
    auto* edit = new wxMenu;
    edit->Append(wxID_COPY, wxEmptyString);
    edit->Append(wxID_CUT, wxEmptyString);
    edit->Append(wxID_PASTE, wxEmptyString);
    edit->AppendSeparator();
    edit->Append(wxID_UNDO, wxEmptyString);
    edit->Append(wxID_REDO, wxEmptyString);
    edit->AppendSeparator();
    edit->Append(wxID_FIND, wxEmptyString);
    edit->Append(wxID_REPLACE, wxEmptyString);
    menuBar->Append(edit, _("&Edit"));
    auto* view = new wxMenu;
    view->Append(wxID_ZOOM_IN, _("Zoom &In\tCtrl+="));
    view->Append(wxID_ZOOM_OUT, _("Zoom &Out\tCtrl+-"));
    menuBar->Append(view, _("&View"));
    // The reading pictures' commands, so that the keyboard reaches them from anywhere in the
    // window; the system-wide hotkeys keep their own keys.
    auto* speech = new wxMenu;
    speech->Append(ID_MENU_PLAYPAUSE, _("&Play/Pause\tF5"));
    speech->Append(ID_MENU_STOP, _("&Stop\tF6"));
    speech->AppendSeparator();
    // Alt with the arrows: the editor and the toolkit give them no meaning of their own.
    speech->Append(ID_MENU_SENTENCE_BACK, _("Previous S&entence\tAlt+Left"));
    speech->Append(ID_MENU_SENTENCE_ON, _("&Next Sentence\tAlt+Right"));
    speech->Append(ID_MENU_PARAGRAPH_BACK, _("P&revious Paragraph\tAlt+Up"));
    speech->Append(ID_MENU_PARAGRAPH_ON, _("Next Para&graph\tAlt+Down"));
    speech->AppendSeparator();
    speech->Append(ID_MENU_SAVEAUDIOFILE, _("Save &Audio...\tCtrl+Shift+S"));
    speech->AppendSeparator();
    speech->Append(ID_MENU_GETVOICES, _("Ge&t Voices..."));
    speech->Append(ID_MENU_INSTALLNATURAL, _("&Install Natural Voices..."));
    speech->Append(ID_MENU_CHOOSEVOICE, _("Choose &Voice..."));
    menuBar->Append(speech, _("&Speech"));
    m_bookmarksMenu = new wxMenu;
    menuBar->Append(m_bookmarksMenu, _("&Bookmarks"));
    auto* tools = new wxMenu;
    tools->Append(ID_MENU_ADDTAGS, _("&Conversation Controls"));
    tools->Append(ID_MENU_PRONUNCIATIONEDITOR, _("&Pronunciation Editor"));
    tools->Append(ID_MENU_BATCHCONVERTER, _("&Batch Converter"));
    tools->AppendSeparator();
    tools->Append(ID_MENU_SETTINGS, _("&Settings"));
    menuBar->Append(tools, _("&Tools"));
    auto* help = new wxMenu;
    help->Append(ID_MENU_HELPFILE, _("&Help file"));
    help->AppendSeparator();
    help->Append(ID_MENU_VISITOURWEBSITE, _("&Visit our website"));
    help->Append(ID_MENU_ADDMOREVOICES, _("Add &more voices"));
    help->AppendSeparator();
    help->Append(wxID_ABOUT, wxEmptyString);
    menuBar->Append(help, _("&Help"));
    // These items open web pages. ID_MENU_SAVEAUDIO is easily confused with ID_MENU_SAVEAUDIOFILE
    // in the Speech menu: the first shows a page through OnMenuSaveaudioClick, the second runs
    // OnMp3Click like the Save Audio picture.
    auto* video = new wxMenu;
    video->Append(ID_MENU_LISTEN, _("&Listen"));
    video->Append(ID_MENU_MINIBOARD, _("&MiniBoard"));
    video->Append(ID_MENU_SAVEAUDIO, _("&Save Audio"));
    video->Append(ID_MENU_HOTKEY, _("Hot&Key"));
    menuBar->Append(video, _("Vi&deo Help"));
    SetMenuBar(menuBar);

    auto* toolBar = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT, ID_TOOLBAR, "toolbar");
    toolBar->SetToolBitmapSize(wxSize(24, 24));
    const bool dark = IsDarkTheme();
    auto addTool = [&](int id, const wxString& label, const char* picture) {
        // Dark-lined icons vanish on a dark toolbar: the light-lined renderings stand in there.
        const wxBitmapBundle bitmap =
            dark ? LoadPicture(ToolbarPictureName(picture, true)) : GetBitmapResource(picture);
        toolBar->AddTool(id, label, bitmap, wxNullBitmap, wxITEM_NORMAL, wxEmptyString,
                         wxEmptyString);
    };
    addTool(wxID_NEW, _("New"), "new.png");
    addTool(wxID_OPEN, _("Open"), "open.png");
    addTool(wxID_SAVE, _("Save"), "save.png");
    toolBar->AddSeparator();
    addTool(wxID_CUT, _("Cut"), "cut.png");
    addTool(wxID_COPY, _("Copy"), "copy.png");
    addTool(wxID_PASTE, _("Paste"), "paste.png");
    addTool(wxID_UNDO, _("Undo"), "undo.png");
    toolBar->AddSeparator();
    addTool(ID_MENU_SETTINGS, _("Settings"), "setting.png");
    toolBar->Realize();
    SetToolBar(toolBar);

    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    SetSizer(columns);

    // Left column: the reading buttons, a stretching filler, the speed and speaker controls.
    auto* left = new wxBoxSizer(wxVERTICAL);
    columns->Add(left, 0, wxGROW);
    // The buttons stand at fixed pixel positions over a background of the panel's own size, 152 by
    // 206, so a changed picture needs matching wxPoint values. The background is created first,
    // which keeps it beneath the buttons.
    m_toppanel = new wxPanel(this, ID_PANEL_TOP, wxDefaultPosition, wxSize(152, 206),
                             wxNO_BORDER | wxTAB_TRAVERSAL);
    left->Add(m_toppanel, 0, wxALIGN_CENTER_HORIZONTAL);
    m_topbg = NewPicture(m_toppanel, GetBitmapResource("l1.png"), wxPoint(0, 0), wxSize(152, 206),
                         wxNO_BORDER);
    btn_play = NewButtonPicture(m_toppanel, ID_BTN_PLAY, _("Play"),
                                GetBitmapResource("mainplay_normal.png"), wxPoint(26, 61),
                                wxSize(120, 28), wxNO_BORDER);
    btn_play->SetToolTip(_("Play"));
    // Same place and size as btn_play, and hidden at first: the two share one spot, so just one of
    // them should be shown at a time.
    btn_pause = NewButtonPicture(m_toppanel, ID_BTN_PAUSE, _("Pause"),
                                 GetBitmapResource("pause_normal.png"), wxPoint(26, 61),
                                 wxSize(120, 28), wxNO_BORDER);
    btn_pause->SetToolTip(_("Pause"));
    btn_pause->Show(false);
    btn_stop = NewButtonPicture(m_toppanel, ID_BTN_STOP, _("Stop"),
                                GetBitmapResource("mainstop1_normal.png"), wxPoint(26, 95),
                                wxSize(120, 28), wxNO_BORDER);
    btn_stop->SetToolTip(_("Stop"));
    btn_mp3 = NewButtonPicture(m_toppanel, ID_BTN_MP3, _("Save Audio"),
                               GetBitmapResource("saveaudio_normal.png"), wxPoint(26, 138),
                               wxSize(120, 28), wxNO_BORDER);
    btn_mp3->SetToolTip(_("Save Audio"));

    // Proportion 1 gives this picture the column's spare height. It starts at 152 by 1 and
    // FitFillers draws it again at the size it gets; the top, right and bottom fillers work the
    // same way along their own direction.
    m_leftfiller = NewPicture(this, GetBitmapResource("l2.png"), wxDefaultPosition, wxSize(152, 1),
                              wxNO_BORDER);
    left->Add(m_leftfiller, 1, wxALIGN_CENTER_HORIZONTAL);

    m_controlpanel = new wxPanel(this, ID_PANEL_CONTROL, wxDefaultPosition, wxSize(152, 130),
                                 wxNO_BORDER | wxTAB_TRAVERSAL);
    left->Add(m_controlpanel, 0, wxALIGN_CENTER_HORIZONTAL);
    m_controlbg = NewPicture(m_controlpanel, GetBitmapResource("l3.png"), wxPoint(0, 0),
                             wxSize(152, 130), wxNO_BORDER);
    lbl_speed = new wxStaticText(m_controlpanel, wxID_STATIC, _("Speed"), wxPoint(20, 10));
    lbl_speed->SetForegroundColour(wxColour(255, 255, 255));
    // GTK's default width leaves the thumb no room to move across 21 positions.
    sbar_speed = new wxScrollBar(m_controlpanel, ID_SBAR_SPEED, wxPoint(20, 35), wxSize(112, -1),
                                 wxSB_HORIZONTAL);
    // A thumb of 1 in a range of 21 gives the positions 0 to 20, which stand for speeds -10 to 10,
    // so the starting position 10 is speed 0. ShowSpeed relies on the same offset.
    sbar_speed->SetScrollbar(10, 1, 21, 1);
    GiveScrollBarKeys(sbar_speed);
    auto* speaker = new wxStaticText(m_controlpanel, wxID_STATIC, _("Speaker"), wxPoint(20, 52));
    speaker->SetForegroundColour(wxColour(255, 255, 255));
    choice_speaker =
        new SpeakerChoice(m_controlpanel, ID_CHOICE_SPEAKER, wxPoint(18, 75), wxSize(114, -1));
    // Hundreds of voices: the chooser finds one by search, engine and language.
    btn_voices = new wxButton(m_controlpanel, ID_BTN_VOICES, wxString::FromUTF8("\u2026"),
                              wxPoint(98, 50), wxSize(34, 22), wxBU_EXACTFIT);
    btn_voices->SetToolTip(_("Choose a voice"));
    btn_voices->SetName(_("Choose a voice"));

    // Right column: top border, the editor with its right border, bottom strip.
    auto* right = new wxBoxSizer(wxVERTICAL);
    columns->Add(right, 1, wxGROW);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    right->Add(top, 0, wxGROW);
    top->Add(NewPicture(this, GetBitmapResource("r_top1.png"), wxDefaultPosition, wxSize(349, 33),
                        wxNO_BORDER),
             0, wxALIGN_CENTER_VERTICAL);
    m_topfiller = NewPicture(this, GetBitmapResource("r_top2.png"), wxDefaultPosition,
                             wxSize(1, 33), wxNO_BORDER);
    top->Add(m_topfiller, 1, wxALIGN_CENTER_VERTICAL);
    top->Add(NewPicture(this, GetBitmapResource("r_top3.png"), wxDefaultPosition, wxSize(34, 33),
                        wxNO_BORDER),
             0, wxALIGN_CENTER_VERTICAL);

    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    right->Add(middle, 1, wxGROW);
    editor = new EditorBox(this, ID_TXTBOX, wxDefaultPosition, wxDefaultSize, wxNO_BORDER);
    middle->Add(editor, 1, wxGROW | wxALL, 5);
    // It is given the editor and so has to be made after it. As a member it is destroyed before
    // the base destructor deletes the child windows, so the editor outlives it.
    m_place = std::make_unique<DocumentPlace>(editor, ReadingPlaces::DefaultFile());
    middle->Add(5, 5, 0, wxALIGN_CENTER_VERTICAL | wxALL, 1);
    auto* border = new wxBoxSizer(wxVERTICAL);
    middle->Add(border, 0, wxGROW);
    border->Add(NewPicture(this, GetBitmapResource("r_mid1.png"), wxDefaultPosition,
                           wxSize(19, 173), wxNO_BORDER),
                0, wxALIGN_CENTER_HORIZONTAL);
    m_rightfiller = NewPicture(this, GetBitmapResource("r_mid2.png"), wxDefaultPosition,
                               wxSize(19, 1), wxNO_BORDER);
    border->Add(m_rightfiller, 1, wxALIGN_CENTER_HORIZONTAL);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    right->Add(bottom, 0, wxGROW);
    auto* bottomPanel = new wxPanel(this, ID_PANEL_BOTTOM, wxDefaultPosition, wxSize(296, 66),
                                    wxNO_BORDER | wxTAB_TRAVERSAL);
    bottom->Add(bottomPanel, 0, wxALIGN_CENTER_VERTICAL);
    // Kept in a field because ShowSpeakerName replaces its picture whenever the footer caption
    // changes.
    m_bottombg =
        NewPicture(bottomPanel, GetBitmapResource("r_bot0.png"), wxPoint(0, 0), wxSize(296, 66), 0);
    btn_paul =
        NewButtonPicture(bottomPanel, ID_BTN_PAUL, _("US English voice"),
                         GetBitmapResource("paul_normal.png"), wxPoint(5, 7), wxSize(60, 34), 0);
    btn_kate =
        NewButtonPicture(bottomPanel, ID_BTN_KATE, _("UK English voice"),
                         GetBitmapResource("kate_normal.png"), wxPoint(80, 7), wxSize(60, 34), 0);
    btn_more = NewButtonPicture(bottomPanel, ID_BTN_MORE, _("More voices"),
                                GetBitmapResource("morevoices_normal.png"), wxPoint(170, 7),
                                wxSize(119, 34), 0);
    m_bottomfiller = NewPicture(this, GetBitmapResource("r_bot1.png"), wxDefaultPosition,
                                wxSize(19, 66), wxNO_BORDER);
    bottom->Add(m_bottomfiller, 1, wxALIGN_CENTER_VERTICAL);
    btn_miniboard = NewButtonPicture(this, ID_BTN_MINIBOARD, _("Show MiniBoard"),
                                     GetBitmapResource("miniboard_normal.png"), wxDefaultPosition,
                                     wxSize(134, 66), wxNO_BORDER);
    btn_miniboard->SetToolTip(_("Show MiniBoard"));
    // The picture holds the bar around the button too: the mark goes round the button only.
    static_cast<PictureButton*>(btn_miniboard)->SetFocusArea(wxRect(7, 6, 120, 35));
    bottom->Add(btn_miniboard, 0, wxGROW);
    bottom->Add(NewPicture(this, GetBitmapResource("r_bot2.png"), wxDefaultPosition, wxSize(34, 66),
                           wxNO_BORDER),
                0, wxALIGN_CENTER_VERTICAL);

    ConnectPictureButtons();
    m_recent = RecentDocuments::Load(g_iniPath);
    FillRecentMenu();
    FillBookmarksMenu();
    Bind(wxEVT_IDLE, &frmmain::OnIdleTitle, this);
    // A file dropped anywhere on the window opens; text dragged into the editor still lands
    // where it is dropped.
    auto openDropped = [this](const wxArrayString& paths) { OpenDroppedFiles(paths); };
    SetDropTarget(new FileDropTarget(openDropped));
    // A window has one drop target and owns it, so this one must take both kinds of drop. Files go
    // to openDropped, while text is passed on to the editor's own DoDropText, and only while the
    // user may edit; otherwise the drop is refused.
    editor->SetDropTarget(new FileDropTarget(
        openDropped,
        [this](wxCoord x, wxCoord y, const wxString& text) {
            return editor->IsUserEditable() && editor->DoDropText(x, y, text);
        },
        [this](wxCoord x, wxCoord y, wxDragResult def) { return editor->DoDragOver(x, y, def); }));
    // Tab is typed into the editor; Ctrl+Tab leaves it, as in GTK's own text views. The order
    // is kept here, on each control's own keys: GTK's search from a picture wanders into the
    // toolbar.
    // GTK's own lists and bars keep Tab to themselves: the window takes it first for them.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& key) {
        wxWindow* focus = wxWindow::FindFocus();
        const bool native =
            focus && (focus == sbar_speed || focus == choice_speaker || focus == btn_voices);
        // MoveFocus stands last in the condition, so the focus moves only for Tab without Alt on
        // one of the three native controls. In the other cases, and when there is nowhere to go,
        // Skip lets the key take its normal way.
        if (key.GetKeyCode() != WXK_TAB || key.AltDown() || !native ||
            !MoveFocus(focus, !key.ShiftDown()))
            key.Skip();
    });
    for (wxWindow* control : FocusOrder()) {
        // Serves the pictures and the editor; for the three native controls the hook above has
        // already taken the key, so focus does not move twice. A plain Tab in the editor counts as
        // typing and is skipped on to it, while Ctrl+Tab reaches MoveFocus.
        control->Bind(wxEVT_KEY_DOWN, [this, control](wxKeyEvent& key) {
            const bool typed = control == editor && !key.ControlDown();
            if (key.GetKeyCode() != WXK_TAB || key.AltDown() || typed ||
                !MoveFocus(control, !key.ShiftDown()))
                key.Skip();
        });
    }
}

// The sequence Tab follows, which need not match the order in which the controls were created. A
// new control that should be reached by Tab belongs in this list. Valid only after CreateControls,
// since MoveFocus dereferences the entries without a null test.
std::vector<wxWindow*> frmmain::FocusOrder() const {
    return {btn_play,   btn_pause, btn_stop, btn_mp3,  sbar_speed, choice_speaker,
            btn_voices, editor,    btn_paul, btn_kate, btn_more,   btn_miniboard};
}

// Walks the ring from the given control to the next one that is shown and enabled, so of Play and
// Pause the hidden one is passed over. Returns false for a control outside the list or when none
// can take the focus.
bool frmmain::MoveFocus(wxWindow* from, bool forward) {
    const std::vector<wxWindow*> order = FocusOrder();
    const auto at = std::find(order.begin(), order.end(), from);
    if (at == order.end()) return false;
    const int count = static_cast<int>(order.size());
    int i = static_cast<int>(at - order.begin());
    for (int step = 0; step < count; ++step) {
        // Going back adds count - 1 instead of subtracting 1, so the remainder is never negative.
        // With 12 controls, forward from 11 gives 12 % 12 = 0, and back from 0 gives 11 % 12 = 11.
        // The twelfth step comes round to the starting control itself.
        i = (i + (forward ? 1 : count - 1)) % count;
        if (order[i]->IsShownOnScreen() && order[i]->IsEnabled()) {
            order[i]->SetFocus();
            return true;
        }
    }
    return false;
}

// Binds on each picture but runs the handler on this frame. The MiniBoard picture has a press
// handler only, because its command runs on the press and hides the window.
void frmmain::ConnectPictureButtons() {
    auto connect = [this](wxStaticBitmapBase* picture, const wxEventTypeTag<wxMouseEvent>& type,
                          void (frmmain::*handler)(wxMouseEvent&)) {
        picture->Bind(type, handler, this, picture->GetId());
    };
    connect(btn_play, wxEVT_LEFT_DOWN, &frmmain::OnLeftDown_ID_BTN_PLAY);
    connect(btn_play, wxEVT_LEFT_UP, &frmmain::OnLeftUp_ID_BTN_PLAY);
    connect(btn_pause, wxEVT_LEFT_DOWN, &frmmain::OnLeftDown_ID_BTN_PAUSE);
    connect(btn_pause, wxEVT_LEFT_UP, &frmmain::OnLeftUp_ID_BTN_PAUSE);
    connect(btn_stop, wxEVT_LEFT_DOWN, &frmmain::OnLeftDown_ID_BTN_STOP);
    connect(btn_stop, wxEVT_LEFT_UP, &frmmain::OnLeftUp_ID_BTN_STOP);
    connect(btn_mp3, wxEVT_LEFT_DOWN, &frmmain::OnLeftDown_ID_BTN_MP3);
    connect(btn_mp3, wxEVT_LEFT_UP, &frmmain::OnLeftUp_ID_BTN_MP3);
    connect(btn_paul, wxEVT_LEFT_DOWN, &frmmain::OnLeftDown_ID_BTN_PAUL);
    connect(btn_paul, wxEVT_LEFT_UP, &frmmain::OnLeftUp_ID_BTN_PAUL);
    connect(btn_kate, wxEVT_LEFT_DOWN, &frmmain::OnLeftDown_ID_BTN_KATE);
    connect(btn_kate, wxEVT_LEFT_UP, &frmmain::OnLeftUp_ID_BTN_KATE);
    connect(btn_more, wxEVT_LEFT_DOWN, &frmmain::OnLeftDown_ID_BTN_MORE);
    connect(btn_more, wxEVT_LEFT_UP, &frmmain::OnLeftUp_ID_BTN_MORE);
    connect(btn_miniboard, wxEVT_LEFT_DOWN, &frmmain::OnMiNiLeftDown);
}

// The list holds the pictures in their normal state. Pressed ones such as mainplay_press.png are
// not in it and would come back empty from here, which is why SetPicture goes to LoadPicture
// directly.
wxBitmapBundle frmmain::GetBitmapResource(const wxString& name) {
    for (const char* picture : kPictures)
        if (name == picture) return LoadPicture(name);
    return wxBitmapBundle();
}

void frmmain::SetPicture(wxStaticBitmapBase* picture, const wxString& name) {
    picture->SetBitmap(LoadPicture(name));
}

void frmmain::StretchPicture(wxStaticBitmapBase* picture, const wxString& name, int width,
                             int height) {
    picture->SetBitmap(StretchedPicture(name, width, height));
}

// Draws again those of the four stretching border pictures whose bitmap no longer fits the space
// the sizers gave them. It reads the sizes as they are, so the layout has to be done first.
void frmmain::FitFillers() {
    const struct {
        wxStaticBitmapBase* picture;
        const char* name;
    } fillers[] = {{m_leftfiller, "l2.png"},
                   {m_topfiller, "r_top2.png"},
                   {m_rightfiller, "r_mid2.png"},
                   {m_bottomfiller, "r_bot1.png"}};
    for (const auto& f : fillers) {
        const wxSize size = f.picture->GetSize();
        // A filler squeezed to nothing (a window manager's first size) or whose file is missing
        // shows no picture; asking an empty bitmap its size is a toolkit assertion.
        const wxBitmap shown = f.picture->GetBitmap();
        // IsOk is tested first because an empty bitmap must not be asked its size. The comparison
        // uses the logical size, the unit of GetSize, since on a scaled display the pixel size
        // differs; equal sizes save the stretching.
        if (!shown.IsOk() || shown.GetLogicalSize() != size)
            StretchPicture(f.picture, f.name, size.x, size.y);
    }
}

void frmmain::OnSize(wxSizeEvent& event) {
    event.Skip();
    // Size events can arrive while the window is still being built, when Init's null pointers are
    // in place and FitFillers would dereference them.
    if (!m_leftfiller || !m_topfiller || !m_rightfiller || !m_bottomfiller) return;
    // Laid out now rather than after this handler, so that the fillers are measured at the new
    // size however large the step (a maximise, a tiling window manager).
    Layout();
    FitFillers();
}

// Picture buttons: pressed picture on the way down, normal picture and command on the way up.

void frmmain::OnLeftDown_ID_BTN_PLAY(wxMouseEvent& event) {
    SetPicture(btn_play, "mainplay_press.png");
    event.Skip();
}

void frmmain::OnLeftUp_ID_BTN_PLAY(wxMouseEvent& event) {
    SetPicture(btn_play, "mainplay_normal.png");
    OnPlayClick();
    event.Skip();
}

void frmmain::OnLeftDown_ID_BTN_PAUSE(wxMouseEvent& event) {
    SetPicture(btn_pause, "pause_press.png");
    event.Skip();
}

void frmmain::OnLeftUp_ID_BTN_PAUSE(wxMouseEvent& event) {
    SetPicture(btn_pause, "pause_normal.png");
    OnPauseClick();
    event.Skip();
}

void frmmain::OnLeftDown_ID_BTN_STOP(wxMouseEvent& event) {
    SetPicture(btn_stop, "mainstop1_press.png");
    event.Skip();
}

void frmmain::OnLeftUp_ID_BTN_STOP(wxMouseEvent& event) {
    SetPicture(btn_stop, "mainstop1_normal.png");
    OnStopClick();
    event.Skip();
}

void frmmain::OnLeftDown_ID_BTN_MP3(wxMouseEvent& event) {
    SetPicture(btn_mp3, "saveaudio_press.png");
    event.Skip();
}

void frmmain::OnLeftUp_ID_BTN_MP3(wxMouseEvent& event) {
    SetPicture(btn_mp3, "saveaudio_normal.png");
    OnMp3Click();
    event.Skip();
}

// Unlike the reading buttons, the three voice pictures act on the press: the page opens here, and
// the release handler just puts the normal picture back.
void frmmain::OnLeftDown_ID_BTN_PAUL(wxMouseEvent& event) {
    SetPicture(btn_paul, "paul_light.png");
    OpenWebPage(WebPage::FirstVoice);
    event.Skip();
}

void frmmain::OnLeftUp_ID_BTN_PAUL(wxMouseEvent& event) {
    SetPicture(btn_paul, "paul_normal.png");
    event.Skip();
}

void frmmain::OnLeftDown_ID_BTN_KATE(wxMouseEvent& event) {
    SetPicture(btn_kate, "kate_light.png");
    OpenWebPage(WebPage::SecondVoice);
    event.Skip();
}

void frmmain::OnLeftUp_ID_BTN_KATE(wxMouseEvent& event) {
    SetPicture(btn_kate, "kate_normal.png");
    event.Skip();
}

void frmmain::OnLeftDown_ID_BTN_MORE(wxMouseEvent& event) {
    SetPicture(btn_more, "morevoices_light.png");
    OpenWebPage(WebPage::MoreVoices);
    event.Skip();
}

void frmmain::OnLeftUp_ID_BTN_MORE(wxMouseEvent& event) {
    SetPicture(btn_more, "morevoices_normal.png");
    event.Skip();
}

// Takes the clipboard text into g_lastreadstr, opens the MiniBoard and hides this window. The
// string is cleared first, so a clipboard that cannot be opened or holds no text leaves it empty
// rather than with the text of last time. A successful Open must be matched by Close, or other
// programs may be kept from the clipboard.
void frmmain::OnMiNiLeftDown(wxMouseEvent&) {
    g_lastreadstr.clear();
    if (wxTheClipboard->Open()) {
        if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) ||
            wxTheClipboard->IsSupported(wxDF_TEXT)) {
            wxTextDataObject data;
            if (wxTheClipboard->GetData(data)) g_lastreadstr = data.GetText();
        }
        wxTheClipboard->Close();
    }
    // Created without a parent, so that it stays visible when this window hides at the end.
    auto* mini = new frmmini(nullptr, 10026, _("MiniBoard"), wxDefaultPosition, wxSize(300, 251),
                             wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    mini->Show(true);
    ChangeStatStoped();
    clsvoice().Stop();
    Hide();
}

// File menu: the document commands keep the untitled mark of this window.

void frmmain::OnNewClick(wxCommandEvent&) {
    // Called while the editor still holds the old document, before the command can replace it. If
    // OnNewCommand returns false, the place, footer notice, bookmarks and title are left as they
    // were.
    DocumentLeaving();
    if (!OnNewCommand(this, editor, untitled)) return;
    m_place->Forget();
    ShowFooterNotice(wxString());
    FillBookmarksMenu();
    DocumentShown(wxString(), false);
}
void frmmain::OnOpenClick(wxCommandEvent&) {
    DocumentLeaving();
    const wxString path = OnOpenCommand(this, editor, untitled);
    if (!path.empty()) DocumentArrived(path);
}
// The common way in for recent and dropped files. DocumentArrived is called only if the command
// reports success, so a failed or refused opening does not announce a new document.
void frmmain::OpenDocumentFile(const wxString& path) {
    DocumentLeaving();
    if (OpenNamedFileCommand(this, editor, untitled, path)) DocumentArrived(path);
}
void frmmain::OnSaveClick(wxCommandEvent&) {
    // The state before the command shows afterwards what it did. A first save under a new name
    // changes opentxtfilename, so the place, title and Recent menu follow. Saving changes to the
    // same file keeps the name but clears the modified mark, so only the place and bookmarks
    // follow. A cancelled save changes neither and nothing more happens.
    const wxString before = opentxtfilename;
    const bool modified = editor->IsDocModified();
    OnSaveCommand(this, editor, untitled);
    // Only a write changes the file the place belongs to.
    if (opentxtfilename != before || (modified && !editor->IsDocModified())) {
        m_place->Saved(opentxtfilename);
        FillBookmarksMenu();
    }
    if (opentxtfilename != before) DocumentShown(opentxtfilename, true);
}
void frmmain::OnSaveasClick(wxCommandEvent&) {
    const wxString before = opentxtfilename;
    const bool modified = editor->IsDocModified();
    OnSaveAsCommand(this, editor, untitled);
    if (opentxtfilename != before || (modified && !editor->IsDocModified())) {
        m_place->Saved(opentxtfilename);
        FillBookmarksMenu();
    }
    if (opentxtfilename != before) DocumentShown(opentxtfilename, true);
}

void frmmain::OpenDroppedFiles(const wxArrayString& paths) {
    // Of several files only the first is opened, and this test keeps paths[0] from reading an
    // empty array.
    if (paths.empty()) return;
    // The window comes forward first: the unsaved-changes prompt belongs in front of it.
    Raise();
    OpenDocumentFile(paths[0]);
}

// Records which document the title names. Only an opened or newly named file enters the recent
// lists; New passes an empty path and false, and just the title changes.
void frmmain::DocumentShown(const wxString& path, bool opened) {
    m_documentPath = path;
    if (opened && !path.empty()) {
        // Made absolute because a relative path would mean another file once the working directory
        // differs.
        const wxString full = wxFileName(path).GetAbsolutePath();
        // Copied ahead of Add, so that Store receives the list as it was as well as the changed
        // one.
        const RecentDocuments before = m_recent;
        m_recent.Add(full);
        m_recent.Store(g_iniPath, before);
        AddToDesktopRecentList(std::string(full.utf8_str()));
        FillRecentMenu();
    }
    UpdateTitle();
}

// Rebuilds the menu from m_recent. An item's id is ID_MENU_RECENT_FIRST plus its index in Paths(),
// so this has to run after every change to the list, or a click would open the wrong file. The
// line for an empty list borrows the first id but is disabled.
void frmmain::FillRecentMenu() {
    while (m_recentMenu->GetMenuItemCount() > 0)
        m_recentMenu->Destroy(m_recentMenu->FindItemByPosition(0));
    const std::vector<wxString>& paths = m_recent.Paths();
    if (paths.empty()) {
        m_recentMenu->Append(ID_MENU_RECENT_FIRST, _("No recent documents"))->Enable(false);
        return;
    }
    for (size_t i = 0; i < paths.size(); ++i) {
        const wxFileName name(paths[i]);
        // A number as its access key (10 takes 0); the folder tells two files of one name apart.
        wxString shown = name.GetFullName() + wxString::FromUTF8("  \u2014  ") + name.GetPath();
        // Menus read a single & as the access-key mark, so those in the path are doubled, and
        // before the number's own & is put in front: "R&D.txt" in first place gives "&1 R&&D.txt".
        // The path is joined on outside Format, so a % in it is not read as a format.
        shown.Replace("&", "&&");
        const wxString label = wxString::Format("&%d ", static_cast<int>((i + 1) % 10)) + shown;
        m_recentMenu->Append(ID_MENU_RECENT_FIRST + static_cast<int>(i), label);
    }
}

void frmmain::OnRecentClick(wxCommandEvent& event) {
    const size_t i = static_cast<size_t>(event.GetId() - ID_MENU_RECENT_FIRST);
    if (i >= m_recent.Paths().size()) return;
    // A copy, not a reference: Paths() refers to the list itself, and removing the entry below
    // would otherwise change the string being used.
    const wxString path = m_recent.Paths()[i];
    if (!wxFileName::FileExists(path)) {
        wxMessageBox(wxString::Format(_("\"%s\" is no longer there."), path), _("Message"), wxOK,
                     this);
        const RecentDocuments before = m_recent;
        m_recent.Remove(path);
        m_recent.Store(g_iniPath, before);
        FillRecentMenu();
        return;
    }
    OpenDocumentFile(path);
}

void frmmain::UpdateTitle() {
    const wxString name =
        m_documentPath.empty() ? wxString() : wxFileName(m_documentPath).GetFullName();
    const wxString title = MainWindowTitle(name, editor && editor->IsDocModified());
    // OnIdleTitle calls this at idle time again and again, so an unchanged title must end here;
    // otherwise the title would be set and MediaStateChanged called each time.
    if (GetTitle() == title) return;
    SetTitle(title);
    MediaStateChanged();
}

void frmmain::OnIdleTitle(wxIdleEvent& event) {
    // Skipped so that other idle handlers run too, among them OnIdleFillSpeakers while it is
    // bound.
    event.Skip();
    UpdateTitle();
}

void frmmain::OnExitClick(wxCommandEvent&) {
    // GTK has no quit command of its own: Exit closes the window as its close box does.
    Close();
}

// Speech menu: the same commands as the reading pictures.

void frmmain::OnMenuPlayPauseClick(wxCommandEvent&) {
    if (isidle)
        OnPlayClick();
    else
        OnPauseClick();
}

void frmmain::OnMenuStopClick(wxCommandEvent&) {
    OnStopClick();
}

void frmmain::OnMenuSaveAudioFileClick(wxCommandEvent&) {
    OnMp3Click();
}

void frmmain::OnMenuChooseVoiceClick(wxCommandEvent&) {
    // Listen speaks on the channel: a reading of ours ends first, as for the pronunciation
    // editor, so that this window does not stay locked in it.
    if (!isidle || ispause) {
        ChangeStatStoped();
        clsvoice().Stop();
    }
    frmvoicechooser chooser(this, g_readerindex);
    const int answer = chooser.ShowModal();
    if (answer == ID_VOICE_GETMORE) {
        frmgetvoices window(this);
        window.SetVoicesChanged([] { ReloadVoicesEverywhere(); });
        window.ShowModal();
        return;
    }
    // Anything but OK, or OK with no voice picked (a negative index), keeps the present voice.
    if (answer != wxID_OK || chooser.ChosenVoice() < 0) return;
    // Set before SelectSpeaker, which reads the global to choose the list entry. During an export
    // the channel keeps its voice, and only the global and the list change.
    g_readerindex = chooser.ChosenVoice();
    SelectSpeaker();
    if (!isexporting) clsvoice().SetVoice(g_readerindex);
}

// Serves two menu items and tells them apart by id. The callback is set before StartSetup, so it
// is already in place when setup begins; ShowModal then shows the window with setup under way.
void frmmain::OnMenuGetVoicesClick(wxCommandEvent& event) {
    frmgetvoices window(this);
    window.SetVoicesChanged([] { ReloadVoicesEverywhere(); });
    // Set up only when the user asks for it, and only when it is missing.
    if (event.GetId() == ID_MENU_INSTALLNATURAL && window.m_setup->IsShown()) window.StartSetup();
    window.ShowModal();
}

// Edit menu.

void frmmain::OnCopyClick(wxCommandEvent&) {
    editor->Copy();
}

void frmmain::OnCutClick(wxCommandEvent&) {
    editor->Cut();
    editor->SetDocModified(true);
}

void frmmain::OnPasteClick(wxCommandEvent&) {
    editor->Paste();
    editor->SetDocModified(true);
}

void frmmain::OnUndoClick(wxCommandEvent&) {
    if (editor->CanUndo()) editor->Undo();
}

void frmmain::OnRedoClick(wxCommandEvent&) {
    if (editor->CanRedo()) editor->Redo();
}

void frmmain::OnFindClick(wxCommandEvent&) {
    // The flag allows one find window at a time. It is raised here and lowered by the window's own
    // OnDestroy, after which m_findform points to a deleted window and must not be used.
    if (IsFindFormShow) return;
    m_findform = new frmfind(nullptr, 10029, _("Find and Replace"), wxDefaultPosition,
                             wxSize(400, 160), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    IsFindFormShow = true;
    m_findform->Show(true);
}

void frmmain::OnReplaceClick(wxCommandEvent& event) {
    OnFindClick(event);
}

void frmmain::ApplyFontToEditor() {
    editor->ApplyEditorFont(g_font);
}

// Both zoom commands change the shared g_font rather than a copy, so the new size is still in
// force when ApplyFontToEditor runs again, as it does after the Settings window.
void frmmain::OnZoomInClick(wxCommandEvent&) {
    g_font.SetPointSize(ZoomInSize(g_font.GetPointSize()));
    ApplyFontToEditor();
}

void frmmain::OnZoomOutClick(wxCommandEvent&) {
    g_font.SetPointSize(ZoomOutSize(g_font.GetPointSize()));
    ApplyFontToEditor();
}

// Tools menu.

void frmmain::OnMenuAddtagsClick(wxCommandEvent&) {
    // Refuses a second tag window while the flag is set, as OnFindClick does for the find window.
    if (IsAddTagFormShow) return;
    m_addtagform = new frmaddtag(nullptr, wxID_ANY);
    IsAddTagFormShow = true;
    m_addtagform->Show(true);
}

void frmmain::OnMenuPronunciationeditorClick(wxCommandEvent&) {
    // The editor speaks on the channel and stops it when it closes: a reading of ours ends
    // first, as for the batch converter, so that this window does not stay locked in it.
    if (!isidle || ispause) {
        ChangeStatStoped();
        clsvoice().Stop();
    }
    // A modal dialog made with new is only hidden when ShowModal returns, so Destroy has to
    // follow; the Settings and About windows are handled alike.
    auto* dialog = new frmproeditor(this, wxID_ANY, _("Pronunciation Editor"));
    dialog->ShowModal();
    dialog->Destroy();
}

void frmmain::OnMenuBatchconverterClick(wxCommandEvent&) {
    // The converter takes the speech channel for itself: nothing of ours may still be speaking.
    ChangeStatStoped();
    clsvoice().Stop();
    auto* converter = new frmbatchconv(nullptr, wxID_ANY, _("Batch Converter"));
    // Set before MediaStateChanged, so that whatever it looks at already names the converter. This
    // window is only hidden, so its text and state stay in memory, and the converter has no parent
    // whose hiding would take it along.
    g_parent = converter;
    MediaStateChanged();
    converter->Show(true);
    Hide();
}

// The bar counts from 0 and the speed from -10, hence the offset: a speed of 3 puts the thumb at
// 13, and -10 puts it at 0. The label shows the speed itself.
void frmmain::ShowSpeed() {
    sbar_speed->SetThumbPosition(g_speed + 10);
    lbl_speed->SetLabel(_("Speed ") + wxString::Format("%d", g_speed));
}

// Puts the voices into the list in the order of voices->entries, without sorting or leaving any
// out, because g_readerindex is used as an index into both. With no voice table the list ends up
// empty.
void frmmain::FillSpeakerList() {
    // Has to be set before SelectSpeaker is called below: that method fills the list while this is
    // false, and the two would call each other without end.
    m_speakerListFull = true;
    wxArrayString names;
    if (clsvoice().voices)
        for (const auto& voice : clsvoice().voices->entries) names.Add(voice.name);
    choice_speaker->Set(names);
    SelectSpeaker();
}

void frmmain::VoicesAdded() {
    // A list not filled yet needs nothing here, since filling it later reads the voices present at
    // that time.
    if (m_speakerListFull) FillSpeakerList();
}

void frmmain::OnVoicesReloaded(wxCommandEvent&) {
    // The one entry of a list not yet filled may be the voice that went.
    FillSpeakerList();
    MediaStateChanged();
}

// Fills the list once, at the first idle moment when the window is on screen. While the window is
// hidden the handler stays bound and waits; after that it unbinds itself, even if SelectSpeaker
// has filled the list in the meantime.
void frmmain::OnIdleFillSpeakers(wxIdleEvent& event) {
    event.Skip();
    if (!IsShownOnScreen()) return;
    Unbind(wxEVT_IDLE, &frmmain::OnIdleFillSpeakers, this);
    if (!m_speakerListFull) FillSpeakerList();
}

// Shows the voice of g_readerindex in the list. On the first call FillSpeakerList comes back into
// this method, with the flag set by then, and the outer call repeats the same selection with no
// further effect.
void frmmain::SelectSpeaker() {
    if (!m_speakerListFull) FillSpeakerList();
    // An index naming no voice (no voices installed) selects nothing.
    if (g_readerindex >= 0 && g_readerindex < static_cast<int>(choice_speaker->GetCount()))
        choice_speaker->SetSelection(g_readerindex);
    ShowSpeakerName();
}

// Later assignments win, so the captions rank from loading, through reading progress and the place
// notice, down to the line for the voice's engine. A notice thus gives way to progress, and shows
// again when progress ends if it has not been cleared.
void frmmain::ShowSpeakerName() {
    // The closed box shows the voice's own name only; the tooltip names its engine too.
    choice_speaker->SetToolTip(SpeakerChoice::ToolTipFor(choice_speaker->GetStringSelection()));
    wxString engine;
    if (clsvoice().voices && g_readerindex >= 0 && g_readerindex < clsvoice().voices->count)
        engine = clsvoice().voices->entries[static_cast<size_t>(g_readerindex)].engine;
    // "Loading voice…" until a voice that is being loaded speaks; a long reading's progress
    // stands there until it ends; a notice of the place a document goes on from, until Play.
    wxString caption = m_footerNotice.empty() ? VoicesByCaption(engine) : m_footerNotice;
    if (!m_progressCaption.empty()) caption = m_progressCaption;
    if (m_loadingVoice) caption = wxGetTranslation(wxString::FromUTF8("Loading voice\u2026"));
    // Spares the drawing when the words are the same. Otherwise the caption goes onto a newly
    // loaded r_bot0.png, so that nothing of the previous caption remains beneath it.
    if (caption == m_footerCaption) return;
    m_footerCaption = caption;
    m_bottombg->SetBitmap(CaptionedFooter(LoadPicture("r_bot0.png"), caption));
}

// The answer of the dialog is not looked at: voice, speed and font are shown again from the
// globals however it was closed, which costs little if nothing changed.
void frmmain::OnMenuSettingsClick(wxCommandEvent&) {
    auto* dialog = new frmsettings(this, 10030, _("Settings"), wxDefaultPosition, wxSize(400, 250),
                                   wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    dialog->ShowModal();
    dialog->Destroy();
    SelectSpeaker();
    ShowSpeed();
    ApplyFontToEditor();
}

// Help and Video Help menus.

void frmmain::OnMenuHelpfileClick(wxCommandEvent&) {
    OpenWebPage(WebPage::HelpFile);
}
void frmmain::OnMenuVisitourwebsiteClick(wxCommandEvent&) {
    OpenWebPage(WebPage::Website);
}
// Opens the same page as the More voices picture at the foot of the window.
void frmmain::OnMenuAddmorevoicesClick(wxCommandEvent&) {
    OpenWebPage(WebPage::MoreVoices);
}
void frmmain::OnMenuListenClick(wxCommandEvent&) {
    OpenWebPage(WebPage::Listen);
}
void frmmain::OnMenuMiniboardClick(wxCommandEvent&) {
    OpenWebPage(WebPage::MiniBoard);
}
void frmmain::OnMenuSaveaudioClick(wxCommandEvent&) {
    OpenWebPage(WebPage::SaveAudio);
}
void frmmain::OnMenuHotkeyClick(wxCommandEvent&) {
    OpenWebPage(WebPage::HotKey);
}

void frmmain::OnAboutClick(wxCommandEvent&) {
    auto* about = new frmabout(nullptr, 10023, _("About"), wxDefaultPosition, wxSize(400, 300),
                               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    about->ShowModal();
    about->Destroy();
}
