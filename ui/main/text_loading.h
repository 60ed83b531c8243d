#pragma once

#include <functional>

#include <wx/string.h>
#include <wx/window.h>

#include "documents/text_file.h"

class EditorBox;

enum class TextLoadResult { Loaded, Failed, Cancelled };

struct TextLoadOptions {
    /// How long the load runs before a progress dialog with Cancel shows.
    int showAfterMs = 500;
    /// Where the text comes from, as StreamTextDocument gives it; the file itself when empty.
    std::function<int(const TextBlockSink& sink, int* error)> read;
};

/// Reads a text file into the editor without holding the window: a worker thread reads,
/// decodes and fills a new editor document block by block while the event loop keeps
/// painting and running timers (the user's input waits); past `showAfterMs` a progress dialog
/// offers Cancel. The editor's text is replaced only once the whole file is in: Failed (with
/// `error` as for ReadTextDocument) and Cancelled leave it as it was.
TextLoadResult LoadTextIntoEditor(wxWindow* parent, EditorBox* editor, const wxString& path,
                                  int* error = nullptr, const TextLoadOptions& options = {});

/// LoadTextIntoEditor, with a failure explained in a message box ("Could not open ...").
TextLoadResult OpenTextInEditor(wxWindow* parent, EditorBox* editor, const wxString& path,
                                const TextLoadOptions& options = {});
