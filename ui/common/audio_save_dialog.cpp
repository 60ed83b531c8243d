/*
 * Runs the save dialog with the remembered format preselected, and stores the format used once a
 * name is accepted.
 */
#include "ui/common/audio_save_dialog.h"

#include <algorithm>

#include <wx/filedlg.h>

#include "platform/audio_format.h"
#include "ui/common/save_name.h"
#include "ui/common/audio_export_options.h"

bool AskAudioExportPath(wxWindow* parent, wxString* path) {
    wxFileDialog dialog(parent, _("Choose a file"), wxEmptyString, wxEmptyString,
                        wxString::FromUTF8(AudioSaveWildcard()), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    const auto& formats = AudioFormats();
    const auto last = std::find(formats.begin(), formats.end(), LastAudioFormat());
    dialog.SetFilterIndex(static_cast<int>(last - formats.begin()));
    AudioFormat format = AudioFormat::Aiff;
    // Besides returning the path, each call sets `format`, the value remembered below; the filter
    // is read at call time, so a switch made in the dialog counts.
    const auto withExtension = [&dialog, &format](const wxString& typed) {
        return ExportPathFor(typed, dialog.GetFilterIndex(), &format);
    };
    if (!ChooseSaveName(dialog, withExtension, *path)) return false;
    RememberAudioFormat(format);
    return true;
}
