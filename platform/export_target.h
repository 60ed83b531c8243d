#pragma once

#include <sys/types.h>

#include <string>

/// Where an exported file really goes: symbolic links are followed to the file they name, so
/// that the link itself survives the export. Refuses (false, with a reason in words for the
/// user) anything but a regular file or a new name in an existing folder.
bool ResolveExportTarget(const std::string& path, std::string* target, std::string* reason);

/// Both paths name one existing file (through links, hard links included).
bool IsSameFile(const std::string& a, const std::string& b);

/// `path` names the file that the open descriptor `fd` reads or writes (standard input
/// redirected from it, say).
bool IsSameFileAsDescriptor(const std::string& path, int fd);

/// The hidden temporary file an export of `target` is written to before it is renamed into
/// place: ".name.PID-N.part" beside it, the name shortened so that the whole stays a valid
/// file name even when `target`'s own name is near the system's limit.
std::string PartFileName(const std::string& target, pid_t pid, unsigned long counter);

/// Removes what exports of `target` killed earlier left behind: ".name.PID-N.part" files of
/// this user whose PID is no longer a live process of this user running this program.
void RemoveStalePartFiles(const std::string& target);

/// The same for the part files of every target in `folder`.
void RemoveStalePartFilesIn(const std::string& folder);

/// Part files being written now, so that a signal that ends the process can remove them.
/// Registration is thread-safe; the removal is async-signal-safe.
bool RegisterPartFile(const std::string& path);
void UnregisterPartFile(const std::string& path);
/// Puts a finished part file in place: the permissions of the file it replaces, fsync, close and
/// rename over `target`. With `ok` false (the writing already failed) only the clean-up runs.
/// `fd` is closed and `temp` unregistered either way; on a failure `temp` is removed and
/// `error` gets the reason (when `ok` came in false, the caller's reason stays); after a success
/// the stale part files of `target` are swept.
bool CommitPartFile(int fd, const std::string& temp, const std::string& target, bool ok,
                    std::string* error);
/// Unlinks every registered part file (safe inside a signal handler).
void RemovePartFilesNow();

/// For processes without the toolkit's own signal handling: SIGINT, SIGTERM and SIGHUP remove
/// the part files being written and then end the process as the signal would have.
void RemovePartFilesOnTerminationSignals();
