/*
 * Accepts hotkey requests without acting on them: each installed handler is dropped but gets a new
 * number, counted from 1, while every registration answers 0.
 */
#include "platform/global_hotkeys.h"

namespace {

class NullGlobalHotkeys : public GlobalHotkeys {
  public:
    HotKeyHandlerRef InstallReleaseHandler(ReleaseHandler) override { return ++m_lastHandler; }
    void RemoveReleaseHandler(HotKeyHandlerRef) override {}
    HotKeyRef Register(unsigned long, unsigned, int) override { return 0; }
    void Unregister(HotKeyRef) override {}

  private:
    HotKeyHandlerRef m_lastHandler = 0;
};

}  // namespace

std::unique_ptr<GlobalHotkeys> CreateNullGlobalHotkeys() {
    return std::make_unique<NullGlobalHotkeys>();
}
