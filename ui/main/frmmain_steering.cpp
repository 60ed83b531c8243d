// The main window's steering of a reading: back and on by sentence and paragraph, Read from
// here, the tint of the sentence being spoken and the footer's progress.
#include "ui/main/frmmain.h"

#include <algorithm>

#include "base/globals.h"
#include "settings/reading_switches.h"
#include "speech/clsmactts.h"
#include "ui/main/editor_box.h"
#include "ui/main/main_globals.h"
#include "ui/main/reading_progress.h"
#include "ui/common/reading_text.h"
#include "ui/common/window_globals.h"

namespace {

bool IsBlankChar(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f' || c == U'\v' ||
           c == 0xA0 || c == 0x2028 || c == 0x2029;
}

wxString TextOf(const std::u32string& text, size_t from, size_t to) {
    std::wstring wide;
    wide.reserve(to - from);
    for (size_t i = from; i < to; ++i) wide += static_cast<wchar_t>(text[i]);
    return wxString(wide);
}

size_t UnitIndex(TextUnit unit) {
    return unit == TextUnit::Sentence ? 0 : 1;
}

}  // namespace

void frmmain::BeginSteering(long from, long to, long base) {
    ForgetSteering();
    m_readFrom = from;
    m_readTo = to;
    m_blueFrom = base;
    m_tint = ReadTintSentence();
}

void frmmain::ForgetSteering() {
    m_haveReadText = false;
    std::u32string().swap(m_readText);
    for (size_t u = 0; u < 2; ++u) {
        std::vector<size_t>().swap(m_starts[u]);
        m_haveStarts[u] = false;
    }
    m_speakAfresh = false;
    m_wordsPerChar = 0;
    if (editor) editor->ClearTint();
    if (!m_progressCaption.empty()) {
        m_progressCaption.clear();
        ShowSpeakerName();
    }
}

const std::u32string& frmmain::ReadText() {
    if (!m_haveReadText) {
        const wxString text = editor->GetText();
        const std::wstring& wide = text.ToStdWstring();
        m_readText.assign(wide.data(), wide.data() + wide.length());
        m_haveReadText = true;
        // The tag window may insert text while a reading runs: offsets stay inside this copy.
        m_readTo = std::min(m_readTo, static_cast<long>(m_readText.size()));
        m_readFrom = std::min(m_readFrom, m_readTo);
    }
    return m_readText;
}

const std::vector<size_t>& frmmain::StartsOf(TextUnit unit) {
    const size_t u = UnitIndex(unit);
    if (!m_haveStarts[u]) {
        m_starts[u] = UnitStarts(ReadText(), unit);
        m_haveStarts[u] = true;
    }
    return m_starts[u];
}

void frmmain::SteerReading(TextUnit unit, int steps) {
    // Nothing is read, or the channel writes a file: there is nothing to steer.
    if (isexporting || (isidle && !ispause) || steps == 0) return;
    // The word being heard; right after a step, the place that step chose.
    const long place = readbase + g_wordhl_pos;
    long target = static_cast<long>(StepUnits(StartsOf(unit), static_cast<size_t>(place), steps));
    target = std::max(target, m_readFrom);
    // On from the last one there is nowhere to go: the reading goes on as it was.
    if (target >= m_readTo || (steps > 0 && target <= place)) return;

    const std::u32string& text = ReadText();
    readbase = target;
    g_wordhl_pos = 0;
    g_wordhl_len = 0;
    // Text before the new place is read, text after it not.
    if (target < m_blueFrom) m_blueFrom = target;
    if (hlend > target)
        editor->UncolourChars(target, hlend);
    else
        editor->ColourChars(std::max(hlend, m_blueFrom), target, editor->ReadColour());
    hlend = target;
    long wordEnd = target;
    while (wordEnd < m_readTo && !IsBlankChar(text[static_cast<size_t>(wordEnd)])) ++wordEnd;
    editor->MarkWordChars(target, wordEnd);
    editor->ShowChars(target, wordEnd);
    ShowTint(target);
    ShowProgress(target);
    editor->Refresh();

    if (ispause) {
        // The place moves; Play reads on from it.
        clsvoice().Stop();
        endedwhilepaused = false;
        m_speakAfresh = true;
        return;
    }
    const long end = std::min(m_readTo, target + kReadingLimit);
    clsvoice().Speak(TextOf(text, static_cast<size_t>(target), static_cast<size_t>(end)), 0);
}

bool frmmain::SpeakSteeredPlace() {
    if (!m_speakAfresh) return false;
    m_speakAfresh = false;
    const std::u32string& text = ReadText();
    const long end = std::min(m_readTo, readbase + kReadingLimit);
    ChangeStatResumed();
    clsvoice().Speak(TextOf(text, static_cast<size_t>(readbase), static_cast<size_t>(end)), 0);
    return true;
}

void frmmain::ReadFromChar(long pos) {
    if (isexporting) return;
    if (!isidle || ispause) {
        ChangeStatStoped();
        clsvoice().Stop();
    }
    editor->SetCharInsertionPoint(pos);
    OnPlayClick();
}

void frmmain::ShowTint(long pos) {
    if (!m_tint) return;
    size_t from = 0, to = 0;
    UnitAround(ReadText(), StartsOf(TextUnit::Sentence), static_cast<size_t>(pos), &from, &to);
    // A reading of a selection tints only what it reads.
    from = std::max<size_t>(from, static_cast<size_t>(m_readFrom));
    to = std::min<size_t>(to, static_cast<size_t>(m_readTo));
    long shownFrom = 0, shownTo = 0;
    editor->Tint(&shownFrom, &shownTo);
    if (shownFrom == static_cast<long>(from) && shownTo == static_cast<long>(to)) return;
    editor->TintChars(static_cast<long>(from), static_cast<long>(to));
    // The sentence's rows, beyond the word's that the tick repaints.
    editor->Refresh();
}

void frmmain::ShowProgress(long pos) {
    if (m_readTo - m_readFrom < kLongReading) return;
    const std::u32string& text = ReadText();
    const long length = std::max(1L, m_readTo - m_readFrom);
    if (m_wordsPerChar == 0) {
        long words = 0;
        for (long i = m_readFrom; i < m_readTo; ++i)
            if (!IsBlankChar(text[static_cast<size_t>(i)]) &&
                (i == m_readFrom || IsBlankChar(text[static_cast<size_t>(i - 1)])))
                ++words;
        m_wordsPerChar = std::max(1L, words) / static_cast<double>(length);
    }
    const double fraction = static_cast<double>(pos - m_readFrom) / static_cast<double>(length);
    const double wordsLeft = static_cast<double>(m_readTo - pos) * m_wordsPerChar;
    const wxString caption = ReadingProgressCaption(
        fraction, SecondsForWords(wordsLeft, WordsPerMinuteForSpeed(g_speed)));
    if (caption == m_progressCaption) return;
    m_progressCaption = caption;
    ShowSpeakerName();
}

void frmmain::OnMenuSteerClick(wxCommandEvent& event) {
    switch (event.GetId()) {
        case ID_MENU_SENTENCE_BACK:
            SteerReading(TextUnit::Sentence, -1);
            break;
        case ID_MENU_SENTENCE_ON:
            SteerReading(TextUnit::Sentence, 1);
            break;
        case ID_MENU_PARAGRAPH_BACK:
            SteerReading(TextUnit::Paragraph, -1);
            break;
        case ID_MENU_PARAGRAPH_ON:
            SteerReading(TextUnit::Paragraph, 1);
            break;
        default:
            break;
    }
}

void frmmain::OnMenuReadFromHereClick(wxCommandEvent&) {
    ReadFromChar(editor->ContextMenuChar());
}
