#pragma once

#include <functional>
#include <string>
#include <vector>

#include "documents/text_limit.h"
#include "speech/plan_builder.h"

/// Reads the command line's input block by block: a regular file, a named pipe, a process
/// substitution (/dev/fd/N) or "-" for standard input. A pipe that stays silent for
/// `idleMilliseconds` fails with kNothingCame; anything else that is no regular file fails with
/// kNotRegularFile (EISDIR for a folder). More than `maxBytes` fails with kTextTooLarge: a
/// regular file before any byte is read, a pipe as soon as it passes the cap. `error` holds
/// errno or one of those.
bool ReadInputBlocks(const std::string& input, int idleMilliseconds,
                     const std::function<void(const char* bytes, size_t length)>& sink, int* error,
                     size_t maxBytes = kMaxDocumentText);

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

/// Cuts UTF-8 text into plans of about `pieceBytes` bytes each, so that a reading of any length
/// holds only one piece in code points: each cut falls just after a line end, or after a blank
/// in a line longer than a piece, never inside a character. A plan after the first opens with
/// the speed and the voice the one before ended with; a piece of blanks only gives no plan.
class PlanPieces {
  public:
    PlanPieces(const std::string& utf8, std::vector<PronunciationRule> rules, PlanOptions options,
               size_t pieceBytes);
    /// The next piece's plan; false when the text is used up.
    bool Next(SpeechPlan* plan);

  private:
    size_t CutAfter(size_t start) const;

    const std::string& text_;
    std::vector<PronunciationRule> rules_;
    PlanOptions options_;
    size_t pieceBytes_;
    size_t next_ = 0;
    int speed_ = 100;       // the percent the last plan ended with
    std::u32string voice_;  // the speaker the last plan's tags ended with
};
