#pragma once

#include <sys/types.h>

#include <string>

/// Starts `python -u script [option]` with one end of a new socket pair of `type` (SOCK_STREAM,
/// SOCK_SEQPACKET) as its standard input, and as its standard output too when
/// `output_to_socket` (else /dev/null); the other end goes to *fd, the process to *pid. False,
/// with `error` set, when no socket or process could be had.
bool SpawnPiperProgram(const std::string& python, const std::string& script, const char* option,
                       int type, bool output_to_socket, pid_t* pid, int* fd, std::string* error);
