#pragma once

/// How many times faster than real time the silent sink consumes audio, read from `text` (the
/// PARLANCE_SILENT_SPEED setting): 1 when it is missing or not a number from 1 to 1000.
double SilentSinkSpeed(const char* text);
