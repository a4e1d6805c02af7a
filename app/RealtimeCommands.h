#pragma once
// Script commands that act as a player's hands and eyes: virtual inputs, taps on widgets, screenshots.

namespace tiptoe {
class ScriptRunner;
class RealtimeHost;

/// Adds axis, axis-clear, press, release, key, tap and screenshot to the script driver.
void AddRealtimeCommands(ScriptRunner& script, RealtimeHost& host);
}  // namespace tiptoe
