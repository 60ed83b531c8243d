#pragma once

#include <string>
#include <vector>

/// What a later launch sends to the running instance: "--" and its files made absolute against
/// `folder` (the running instance has another working folder); nothing when it names no file.
std::vector<std::string> HandOverArguments(const std::vector<std::string>& args,
                                           const std::string& folder);

/// The files a handed-over launch asks to open: only absolute names of regular files, in order.
/// Anything else a peer sends (options, relative names, folders, pipes, devices) is dropped.
std::vector<std::string> FilesFromHandOver(const std::vector<std::string>& args);
