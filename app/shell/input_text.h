#pragma once

#include <functional>
#include <string>

#include "speech/plan_builder.h"

/// Reads the command line's input block by block: a regular file, a named pipe, a process
/// substitution (/dev/fd/N) or "-" for standard input. A pipe that stays silent for
/// `idleMilliseconds` fails with kNothingCame; anything else that is no regular file fails with
/// kNotRegularFile (EISDIR for a folder). `error` holds errno or one of those.
bool ReadInputBlocks(const std::string& input, int idleMilliseconds,
                     const std::function<void(const char* bytes, size_t length)>& sink, int* error);

/// Hands UTF-8 text, given in any number of whole-character parts, to a plan builder in pieces
/// cut just after line ends, so that only one piece is ever held in code points.
class PlanFeeder {
  public:
    explicit PlanFeeder(SpeechPlanBuilder& builder) : builder_(builder) {}
    void Add(const std::string& utf8);
    /// The rest, whatever it ends with.
    void Finish();

  private:
    SpeechPlanBuilder& builder_;
    std::u32string pending_;
};
