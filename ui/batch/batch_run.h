#pragma once

#include <cstdint>
#include <vector>

/// Keeps a conversion run tied to the file it converts while the list changes under it: every
/// row carries an id that stays with its file whatever rows are added or removed around it.
class BatchRun {
  public:
    /// The list was replaced by `rows` rows; any run is over.
    void Reset(int rows);
    /// Rows were added at the end, so that the list now holds `rows`.
    void RowsAdded(int rows);
    /// The row at `row` was deleted. When it was the file being converted, the run forgets it
    /// and goes on from the row that took its place.
    void RowRemoved(int row);
    int Rows() const { return static_cast<int>(ids_.size()); }

    /// A new run: nothing converted, nothing failed.
    void Start();
    /// The file at `row` is being converted now.
    void Begin(int row);
    /// The row of the file being converted; -1 when none is (or it was removed).
    int RunningRow() const;
    /// The file being converted is done; `failed` when it gave no audio file.
    void End(bool failed);
    /// The row the run takes next.
    int NextRow() const;

    int Converted() const { return converted_; }
    int Failed() const { return failed_; }

  private:
    std::vector<uint64_t> ids_;
    uint64_t nextId_ = 1;
    uint64_t running_ = 0;  // id of the file being converted; 0 none
    int resumeAt_ = 0;      // where the run goes on when the running file was removed
    int converted_ = 0;
    int failed_ = 0;
};
