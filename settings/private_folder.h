#pragma once

#include <string>
#include <vector>

/// Makes `folder` (absolute) and any missing level above it (0700), then checks that only this
/// user can change what it holds: every level above is a folder of this user or root that
/// others cannot write to (unless it is sticky, as /tmp is), and the folder itself is this
/// user's and writable by nobody else. False when any of that does not hold; a folder someone
/// else made or may change is never used.
bool MakePrivateFolder(const std::string& folder);

/// The first of `candidates` that MakePrivateFolder accepts (relative and empty ones skipped);
/// empty when none does.
std::string FirstPrivateFolder(const std::vector<std::string>& candidates);

/// The user's home folder from the account database (the folder HOME names when it is unset).
std::string AccountHomeFolder();

/// A last resort of this user's own under the shared temporary folder: /tmp/parlance-UID/`leaf`.
std::string TemporaryUserFolder(const std::string& leaf);
