#pragma once

#include <functional>
#include <memory>

/// A registered combination; 0 means none (refused, or never registered).
using HotKeyRef = long;
/// An installed release handler; 0 means none.
using HotKeyHandlerRef = long;

/// System-wide hotkeys. Combinations are given as Macintosh virtual key codes of the ANSI
/// layout and Carbon modifier bits (cmdKey 0x0100, shiftKey 0x0200, optionKey 0x0800,
/// controlKey 0x1000); each service translates them into its own.
class GlobalHotkeys {
  public:
    /// Called on the GUI thread with the id of a released combination; true consumes the
    /// release so that handlers installed earlier do not see it.
    using ReleaseHandler = std::function<bool(int id)>;

    virtual ~GlobalHotkeys() = default;

    /// Adds a handler; releases go to the most recently installed handler first.
    virtual HotKeyHandlerRef InstallReleaseHandler(ReleaseHandler handler) = 0;
    virtual void RemoveReleaseHandler(HotKeyHandlerRef ref) = 0;

    /// Makes a combination system-wide; its releases carry `id`. 0 when the combination cannot
    /// be had: a key this service cannot produce, a combination another program holds, or one
    /// already registered here (the first registration keeps it).
    virtual HotKeyRef Register(unsigned long macKeyCode, unsigned modifiers, int id) = 0;
    /// Releases a combination; 0 and unknown references are ignored.
    virtual void Unregister(HotKeyRef ref) = 0;
};

/// Key grabs on the X server named by DISPLAY, through a connection of their own; null when
/// no X server can be reached.
std::unique_ptr<GlobalHotkeys> CreateX11GlobalHotkeys();
/// Accepts handlers and refuses every combination: nothing ever fires.
std::unique_ptr<GlobalHotkeys> CreateNullGlobalHotkeys();
