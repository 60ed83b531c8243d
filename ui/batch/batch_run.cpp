#include "ui/batch/batch_run.h"

#include <algorithm>

void BatchRun::Reset(int rows) {
    ids_.clear();
    running_ = 0;
    resumeAt_ = 0;
    RowsAdded(rows);
}

void BatchRun::RowsAdded(int rows) {
    while (Rows() < rows) ids_.push_back(nextId_++);
}

void BatchRun::RowRemoved(int row) {
    if (row < 0 || row >= Rows()) return;
    const int running = RunningRow();
    if (row == running) {
        running_ = 0;
        resumeAt_ = row;
    } else if (running < 0 && row < resumeAt_) {
        --resumeAt_;
    }
    ids_.erase(ids_.begin() + row);
}

void BatchRun::Start() {
    running_ = 0;
    resumeAt_ = 0;
    converted_ = 0;
    failed_ = 0;
}

void BatchRun::Begin(int row) {
    if (row < 0 || row >= Rows()) return;
    running_ = ids_[row];
}

int BatchRun::RunningRow() const {
    if (!running_) return -1;
    auto it = std::find(ids_.begin(), ids_.end(), running_);
    return it == ids_.end() ? -1 : static_cast<int>(it - ids_.begin());
}

void BatchRun::End(bool failed) {
    const int row = RunningRow();
    ++converted_;
    if (failed) ++failed_;
    resumeAt_ = row + 1;
    running_ = 0;
}

int BatchRun::NextRow() const {
    const int running = RunningRow();
    return running >= 0 ? running + 1 : resumeAt_;
}
