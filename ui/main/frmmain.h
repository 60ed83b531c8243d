#pragma once

#include <vector>

#include <wx/bmpbndl.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include "settings/recent_documents.h"
#include "ui/common/speaker_choice.h"

class EditorBox;
class VoxEvent;
class frmaddtag;
class frmfind;
class wxButton;
class wxPanel;
class wxScrollBar;
class wxScrollEvent;
class wxStaticBitmapBase;
class wxStaticText;

/// Control ids of the main window.
enum {
    ID_FRMMAIN = 10000,
    ID_PANEL_TOP = 10001,
    ID_PANEL_CONTROL = 10002,
    ID_TXTBOX = 10003,
    ID_BTN_PLAY = 10004,
    ID_BTN_STOP = 10006,
    ID_BTN_MP3 = 10008,
    ID_SBAR_SPEED = 10009,
    ID_CHOICE_SPEAKER = 10010,
    ID_MENU_ADDTAGS = 10012,
    ID_MENU_PRONUNCIATIONEDITOR = 10013,
    ID_MENU_SETTINGS = 10014,
    ID_MENU_BATCHCONVERTER = 10015,
    ID_MENU_HELPFILE = 10008,
    ID_MENU_VISITOURWEBSITE = 10016,
    ID_MENU_ADDMOREVOICES = 10018,
    ID_TOOLBAR = 10021,
    ID_BTN_PAUSE = 10022,
    ID_PANEL_BOTTOM = 10082,
    ID_BTN_PAUL = 10083,
    ID_BTN_KATE = 10085,
    ID_BTN_MORE = 10086,
    ID_MENU_LISTEN = 10087,
    ID_MENU_MINIBOARD = 10088,
    ID_MENU_SAVEAUDIO = 10090,
    ID_MENU_HOTKEY = 10091,
    ID_BTN_MINIBOARD = 10126,
    ID_MENU_PLAYPAUSE = 10127,
    ID_MENU_STOP = 10128,
    ID_MENU_SAVEAUDIOFILE = 10129,
    ID_MENU_CHOOSEVOICE = 10130,
    ID_BTN_VOICES = 10131,
    ID_MENU_GETVOICES = 10170,
    ID_MENU_INSTALLNATURAL = 10171,
    /// File > Open Recent: one id for each of the ten places.
    ID_MENU_RECENT_FIRST = 10140,
    ID_MENU_RECENT_LAST = 10149,
    ID_HLTIMER = 2522,
};

/// The main window: the editor, the reading controls, the picture buttons and every command.
class frmmain : public wxFrame {
  public:
    frmmain();
    frmmain(wxWindow* parent, wxWindowID id = ID_FRMMAIN, const wxString& caption = _("Parlance"),
            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(790, 580),
            long style = wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX |
                         wxRESIZE_BORDER);
    ~frmmain() override;
    bool Create(wxWindow* parent, wxWindowID id = ID_FRMMAIN,
                const wxString& caption = _("Parlance"), const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(790, 580),
                long style = wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX |
                             wxRESIZE_BORDER);

    void Init();
    void CreateControls();
    /// Start routine: pictures of the fillers, speaker list, speed, editor font, welcome text.
    void formload();
    /// A picture named in the layout, read from the program folder; null for any other name.
    wxBitmapBundle GetBitmapResource(const wxString& name);
    static bool ShowToolTips() { return true; }
    /// After an export: a desktop notification of where the file is and how long it plays, or
    /// the status line when no notification service runs.
    void AnnounceExport();
    /// Opens a file named on the command line as File > Open would (unsaved changes are asked
    /// about first), without its dialog.
    void OpenDocumentFile(const wxString& path);
    /// Files dropped on the window: the first opens as File > Open would; the drop of more
    /// than one opens the first.
    void OpenDroppedFiles(const wxArrayString& paths);
    /// The documents File > Open Recent lists, newest first.
    const RecentDocuments& RecentList() const { return m_recent; }
    /// The submenu of File > Open Recent.
    wxMenu* RecentMenu() const { return m_recentMenu; }
    /// Sets the title from the document's name and its unsaved mark (also done when idle).
    void UpdateTitle();

    // Reading.
    void ChangeStatSpeaked();
    void ChangeStatResumed();
    void ChangeStatPaused();
    void ChangeStatStoped();
    void OnPlayClick();
    void OnPauseClick();
    void OnStopClick();
    /// Save Audio: the save dialog, then the chosen text spoken into an AIFF file.
    void OnMp3Click();
    void wordhl(long start, long end);
    void OnTimerTick(wxTimerEvent& event);
    void OnSbarSpeedScroll(wxScrollEvent& event);
    void OnChoiceSpeakerSelected(wxCommandEvent& event);
    void VoxEventProgress(VoxEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnSize(wxSizeEvent& event);

    // File menu.
    void OnNewClick(wxCommandEvent& event);
    void OnOpenClick(wxCommandEvent& event);
    void OnSaveClick(wxCommandEvent& event);
    void OnSaveasClick(wxCommandEvent& event);
    void OnExitClick(wxCommandEvent& event);
    // Speech menu.
    void OnMenuPlayPauseClick(wxCommandEvent& event);
    void OnMenuStopClick(wxCommandEvent& event);
    void OnMenuSaveAudioFileClick(wxCommandEvent& event);
    /// Speech > Choose Voice and the button beside the speaker list: the voice chooser.
    void OnMenuChooseVoiceClick(wxCommandEvent& event);
    /// Speech > Get Voices and Install Natural Voices: Piper's voices (the second also sets
    /// the engine up).
    void OnMenuGetVoicesClick(wxCommandEvent& event);
    void OnRecentClick(wxCommandEvent& event);
    // Edit and View menus.
    void OnCopyClick(wxCommandEvent& event);
    void OnCutClick(wxCommandEvent& event);
    void OnPasteClick(wxCommandEvent& event);
    void OnUndoClick(wxCommandEvent& event);
    void OnRedoClick(wxCommandEvent& event);
    void OnFindClick(wxCommandEvent& event);
    void OnReplaceClick(wxCommandEvent& event);
    void OnZoomInClick(wxCommandEvent& event);
    void OnZoomOutClick(wxCommandEvent& event);
    // Tools menu.
    void OnMenuAddtagsClick(wxCommandEvent& event);
    void OnMenuPronunciationeditorClick(wxCommandEvent& event);
    void OnMenuBatchconverterClick(wxCommandEvent& event);
    void OnMenuSettingsClick(wxCommandEvent& event);
    // Help and Video Help menus.
    void OnMenuHelpfileClick(wxCommandEvent& event);
    void OnMenuVisitourwebsiteClick(wxCommandEvent& event);
    void OnMenuAddmorevoicesClick(wxCommandEvent& event);
    void OnAboutClick(wxCommandEvent& event);
    void OnMenuListenClick(wxCommandEvent& event);
    void OnMenuMiniboardClick(wxCommandEvent& event);
    void OnMenuSaveaudioClick(wxCommandEvent& event);
    void OnMenuHotkeyClick(wxCommandEvent& event);

    // Picture buttons.
    void OnLeftDown_ID_BTN_PLAY(wxMouseEvent& event);
    void OnLeftUp_ID_BTN_PLAY(wxMouseEvent& event);
    void OnLeftDown_ID_BTN_PAUSE(wxMouseEvent& event);
    void OnLeftUp_ID_BTN_PAUSE(wxMouseEvent& event);
    void OnLeftDown_ID_BTN_STOP(wxMouseEvent& event);
    void OnLeftUp_ID_BTN_STOP(wxMouseEvent& event);
    void OnLeftDown_ID_BTN_MP3(wxMouseEvent& event);
    void OnLeftUp_ID_BTN_MP3(wxMouseEvent& event);
    void OnLeftDown_ID_BTN_PAUL(wxMouseEvent& event);
    void OnLeftUp_ID_BTN_PAUL(wxMouseEvent& event);
    void OnLeftDown_ID_BTN_KATE(wxMouseEvent& event);
    void OnLeftUp_ID_BTN_KATE(wxMouseEvent& event);
    void OnLeftDown_ID_BTN_MORE(wxMouseEvent& event);
    void OnLeftUp_ID_BTN_MORE(wxMouseEvent& event);
    void OnMiNiLeftDown(wxMouseEvent& event);

    wxPanel* m_toppanel;
    wxStaticBitmapBase* m_topbg;
    wxStaticBitmapBase* btn_play;
    wxStaticBitmapBase* btn_pause;
    wxStaticBitmapBase* btn_stop;
    wxStaticBitmapBase* btn_mp3;
    wxStaticBitmapBase* m_leftfiller;
    wxPanel* m_controlpanel;
    wxStaticBitmapBase* m_controlbg;
    wxStaticText* lbl_speed;
    wxScrollBar* sbar_speed;
    SpeakerChoice* choice_speaker;
    /// Beside the speaker list: opens the voice chooser.
    wxButton* btn_voices;
    wxStaticBitmapBase* m_topfiller;
    /// The editor, published as gtxtbox.
    EditorBox* editor;
    wxStaticBitmapBase* m_rightfiller;
    wxStaticBitmapBase* m_bottombg;
    wxStaticBitmapBase* btn_paul;
    wxStaticBitmapBase* btn_kate;
    wxStaticBitmapBase* btn_more;
    wxStaticBitmapBase* m_bottomfiller;
    wxStaticBitmapBase* btn_miniboard;
    frmfind* m_findform;
    frmaddtag* m_addtagform;

    // Reading state.
    int ispause;
    int isidle;
    wxTimer* hltimer;
    long readbase;
    long hlend;
    bool hlbusy;
    /// The text ended while paused on its last word; Play then only stops.
    bool endedwhilepaused;

    /// No file name chosen since the last New.
    bool untitled;
    /// An audio export runs; its end hands the file to the music library.
    bool isexporting;
    wxString exportpath;
    /// More voices joined the list after it was filled: show them too.
    void VoicesAdded();
    /// The line under the voice buttons, naming the engine of the chosen voice.
    wxString FooterCaption() const { return m_footerCaption; }

  private:
    /// After a file command: the document now shown is `path` (empty: none named), and an
    /// opened one joins the recent lists.
    void DocumentShown(const wxString& path, bool opened);
    void FillRecentMenu();
    void OnIdleTitle(wxIdleEvent& event);
    wxMenu* m_recentMenu = nullptr;
    RecentDocuments m_recent;
    wxString m_documentPath;
    void ShowSpeed();
    void SelectSpeaker();
    void ShowSpeakerName();
    /// Puts every voice into the speaker list (at first it holds the chosen one only).
    void FillSpeakerList();
    void OnIdleFillSpeakers(wxIdleEvent& event);
    bool m_speakerListFull = false;
    wxString m_footerCaption;
    void ApplyFontToEditor();
    void SetPicture(wxStaticBitmapBase* picture, const wxString& name);
    void StretchPicture(wxStaticBitmapBase* picture, const wxString& name, int width, int height);
    /// Stretches each border filler to the size the layout gave it.
    void FitFillers();
    void ConnectPictureButtons();
    /// The controls Tab visits, in reading order.
    std::vector<wxWindow*> FocusOrder() const;
    /// Moves the keyboard focus from `from` to the next (or previous) control in reading order;
    /// false when `from` is none of them.
    bool MoveFocus(wxWindow* from, bool forward);

    wxDECLARE_DYNAMIC_CLASS(frmmain);
    wxDECLARE_EVENT_TABLE();
};
