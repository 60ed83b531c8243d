/*
 * Tracks which files of a changing list a run has taken, is converting and has finished, by id
 * instead of row number. Begin marks a row's id as taken and running, End moves it to done and
 * counts it, and NextRow offers the first untaken row. Start clears the run but keeps the ids.
 */
#include "ui/batch/batch_run.h"

#include <algorithm>

void BatchRun::Reset(int rows) {
    ids_.clear();
    taken_.clear();
    running_.clear();
    done_.clear();
    last_ = 0;
    RowsAdded(rows);
}

// Ids are not reused: with 1, 2, 3 and the middle row removed, growing back to three rows appends
// 4.
void BatchRun::RowsAdded(int rows) {
    while (Rows() < rows) ids_.push_back(nextId_++);
}

void BatchRun::RowRemoved(int row) {
    if (row < 0 || row >= Rows()) return;
    running_.erase(ids_[static_cast<size_t>(row)]);
    ids_.erase(ids_.begin() + row);
}

void BatchRun::Start() {
    taken_.clear();
    running_.clear();
    done_.clear();
    last_ = 0;
    converted_ = 0;
    failed_ = 0;
}

uint64_t BatchRun::Begin(int row) {
    if (row < 0 || row >= Rows()) return 0;
    last_ = ids_[static_cast<size_t>(row)];
    taken_.insert(last_);
    running_.insert(last_);
    return last_;
}

int BatchRun::RunningRow() const {
    return running_.count(last_) ? RowOf(last_) : -1;
}

void BatchRun::End(bool failed) {
    End(last_, failed);
}

void BatchRun::End(uint64_t id, bool failed) {
    // An id that has ended already, or whose row was removed, is not found here and so not
    // counted.
    if (!running_.erase(id)) return;
    done_.insert(id);
    ++converted_;
    if (failed) ++failed_;
}

int BatchRun::RowOf(uint64_t id) const {
    auto it = std::find(ids_.begin(), ids_.end(), id);
    return id == 0 || it == ids_.end() ? -1 : static_cast<int>(it - ids_.begin());
}

uint64_t BatchRun::IdAt(int row) const {
    return row >= 0 && row < Rows() ? ids_[static_cast<size_t>(row)] : 0;
}

int BatchRun::NextRow() const {
    return NextRow([](int) { return true; });
}

int BatchRun::NextRow(const std::function<bool(int row)>& ready) const {
    for (int row = 0; row < Rows(); ++row)
        if (!taken_.count(ids_[static_cast<size_t>(row)]) && ready(row)) return row;
    return Rows();
}

int BatchRun::DoneRows() const {
    return static_cast<int>(
        std::count_if(ids_.begin(), ids_.end(), [&](uint64_t id) { return done_.count(id) > 0; }));
}
