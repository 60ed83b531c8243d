#pragma once

/// Removes the part files that exports killed outright (SIGKILL, a crash, a power cut) left in
/// the program's own folders: the program folder and the user's state folder. At start-up.
void RemoveLeftoversOfKilledRuns();
