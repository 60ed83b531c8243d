#include "pronunciation/pronunciation_store.h"

// Placeholder until the pronunciation list lands: the list stays empty.

WordPair* WordReplace = nullptr;
int WordReplaceLen = 0;

void LoadWordXml(wxString) {}
void SaveWordXml(wxString) {}
void ModifyWordPE(int, wxString, wxString) {}
void DeleteWordPE(int) {}
