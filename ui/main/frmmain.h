#pragma once

#include <string>
#include <memory>
#include <vector>

#include <wx/bmpbndl.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include "settings/recent_documents.h"
#include "speech/text_units.h"
#include "ui/common/media_keys.h"
#include "ui/common/speaker_choice.h"

class DocumentPlace;
class EditorBox;
class VoiceFolderWatch;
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
    ID_MENU_SENTENCE_BACK = 10151,
    ID_MENU_SENTENCE_ON = 10152,
    ID_MENU_PARAGRAPH_BACK = 10153,
    ID_MENU_PARAGRAPH_ON = 10154,
    ID_MENU_ADDBOOKMARK = 10700,
    /// Bookmarks > the bookmarks to jump to, one id each.
    ID_MENU_BOOKMARK_FIRST = 10710,
    ID_MENU_BOOKMARK_LAST = 10809,
    /// Bookmarks > Delete Bookmark: one id for each bookmark.
    ID_MENU_UNBOOKMARK_FIRST = 10810,
    ID_MENU_UNBOOKMARK_LAST = 10909,
    ID_HLTIMER = 2522,
};

/// The main window: the editor, the reading controls, the picture buttons and every command.
class frmmain : public wxFrame, public MediaSteered {
  public:
    /// Media keys (MPRIS): the same paths as the Play, Pause and Stop pictures.
    MediaState CurrentMediaState() override;
    void MediaPlay() override;
    void MediaPause() override;
    void MediaStop() override;
    /// The next and previous sentence, as the steps of the Speech menu and the MiniBoard.
    void MediaNext() override;
    void MediaPrevious() override;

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
    /// The reading place and bookmarks of the document shown.
    DocumentPlace& Place() { return *m_place; }
    /// Writes the document's reading place now (at the end of the program).
    void KeepReadingPlace();
    /// The Bookmarks menu.
    wxMenu* BookmarksMenu() const { return m_bookmarksMenu; }
    /// Shows `notice` in the footer instead of the voices' engine until reading starts or
    /// another document comes; empty gives the engine back.
    void ShowFooterNotice(const wxString& notice);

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
    // Bookmarks menu.
    /// Names a bookmark at the caret (a dialog offers the sentence's first words).
    void OnAddBookmarkClick(wxCommandEvent& event);
    void OnBookmarkClick(wxCommandEvent& event);
    void OnDeleteBookmarkClick(wxCommandEvent& event);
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
    // Steering a reading.
    /// Goes on reading from the start of the sentence or paragraph `steps` on from the one being
    /// heard (back when negative); while paused, moves the place Play goes on from. Presses in
    /// quick succession add up: each counts from the place the one before chose.
    void SteerReading(TextUnit unit, int steps);
    /// Reads from editor character `pos` on, whatever was being read.
    void ReadFromChar(long pos);
    void OnMenuSteerClick(wxCommandEvent& event);
    void OnMenuReadFromHereClick(wxCommandEvent& event);
    /// The footer's progress while a long text is read ("32 % · 1 h 12 min left"), else empty.
    wxString ProgressCaption() const { return m_progressCaption; }

    /// More voices joined the list after it was filled: show them too.
    void VoicesAdded();
    /// Voices were installed or removed while the program runs: the list as it is now.
    void OnVoicesReloaded(wxCommandEvent& event);
    /// The line under the voice buttons, naming the engine of the chosen voice.
    wxString FooterCaption() const { return m_footerCaption; }

  private:
    /// A reading starts at `base`: it may be steered within `from` ... `to`.
    void BeginSteering(long from, long to, long base);
    void ForgetSteering();
    /// Play while paused at a place a step chose: speaks from there; false when none was.
    bool SpeakSteeredPlace();
    /// The editor's text as characters, taken once per reading (the editor is locked meanwhile).
    const std::u32string& ReadText();
    const std::vector<size_t>& StartsOf(TextUnit unit);
    void ShowTint(long pos);
    void ShowProgress(long pos);
    std::u32string m_readText;
    bool m_haveReadText = false;
    std::vector<size_t> m_starts[2];
    bool m_haveStarts[2] = {false, false};
    long m_readFrom = 0;         // where steering may go back to: 0, or the selection read
    long m_readTo = 0;           // the end of the text read
    long m_blueFrom = 0;         // the first character coloured as read
    bool m_speakAfresh = false;  // paused at a new place: Play speaks from readbase
    bool m_tint = false;
    double m_wordsPerChar = 0;
    wxString m_progressCaption;

    /// After a file command: the document now shown is `path` (empty: none named), and an
    /// opened one joins the recent lists.
    void DocumentShown(const wxString& path, bool opened);
    void FillRecentMenu();
    void FillBookmarksMenu();
    /// Before the editor's text is replaced: the place of the document leaving is kept.
    void DocumentLeaving();
    /// After a file command: the document opened from `path` goes on at its kept place.
    void DocumentArrived(const wxString& path);
    std::unique_ptr<DocumentPlace> m_place;
    std::unique_ptr<VoiceFolderWatch> m_voiceWatch;  ///< made once the event loop runs
    wxMenu* m_bookmarksMenu = nullptr;
    wxString m_footerNotice;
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
    bool m_loadingVoice = false;  ///< the footer tells that the voice is loading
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
