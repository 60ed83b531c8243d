#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

/// Keeps a conversion run tied to the files it converts while the list changes under it: every
/// row carries an id that stays with its file whatever rows are added or removed around it.
/// Several files may be converted at once; they end in any order.
class BatchRun {
  public:
    /// The list was replaced by `rows` rows; any run is over.
    void Reset(int rows);
    /// Rows were added at the end, so that the list now holds `rows`.
    void RowsAdded(int rows);
    /// The row at `row` was deleted. A file being converted there is forgotten; the run goes
    /// on with the rows it has not taken yet.
    void RowRemoved(int row);
    int Rows() const { return static_cast<int>(ids_.size()); }

    /// A new run: nothing taken, converted or failed.
    void Start();
    /// The file at `row` is being converted now; its id (0 when there is no such row).
    uint64_t Begin(int row);
    /// The row of the file begun last while it is converted; -1 when it is not (or removed).
    int RunningRow() const;
    /// The file begun last is done; `failed` when it gave no audio file.
    void End(bool failed);
    /// The file `id` is done; nothing when it is not being converted.
    void End(uint64_t id, bool failed);
    /// Where the file `id` stands in the list now; -1 when it was removed.
    int RowOf(uint64_t id) const;
    uint64_t IdAt(int row) const;
    /// The first row this run has not taken; Rows() when it has taken them all.
    int NextRow() const;
    /// The first row this run has not taken whose file `ready` lets start now; Rows() when none.
    int NextRow(const std::function<bool(int row)>& ready) const;
    /// Files being converted now.
    int Running() const { return static_cast<int>(running_.size()); }
    /// Rows of the list whose file this run has ended.
    int DoneRows() const;

    int Converted() const { return converted_; }
    int Failed() const { return failed_; }

  private:
    std::vector<uint64_t> ids_;
    uint64_t nextId_ = 1;
    uint64_t last_ = 0;  // id of the file begun last
    std::set<uint64_t> taken_, running_, done_;
    int converted_ = 0;
    int failed_ = 0;
};
