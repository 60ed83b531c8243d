#pragma once

/// Computes the program's folders from the executable's location: its shipped files beside it
/// (a build) or in ../share/parlance (installed), its settings there or in the user's
/// configuration folder when the program's folder cannot be written.
void ComputeAppPaths();
