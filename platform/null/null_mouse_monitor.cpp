/*
 * Stands in where mouse monitoring is unavailable: starting reports failure and the handler is
 * never called.
 */
#include "platform/mouse_monitor.h"

namespace {

class NullMouseMonitor : public MouseMonitor {
  public:
    bool Start(Handler) override { return false; }
    void Stop() override {}
};

}  // namespace

std::unique_ptr<MouseMonitor> CreateNullMouseMonitor() {
    return std::make_unique<NullMouseMonitor>();
}
