#pragma once

#include <string>
#include <vector>

#include <wx/string.h>

#include "speech/speech_plan.h"

/// The pronunciation list in memory, in list order, as the plan takes it.
std::vector<PronunciationRule> CurrentPronunciationRules();

/// The plan of a reading as the user has set it up: the pronunciation list in memory and the
/// two reading switches of the settings file.
SpeechPlan PlanForReading(const wxString& text);

/// wxString holds UTF-32 on this platform, so one character is one code point.
std::u32string CodePoints(const wxString& text);
