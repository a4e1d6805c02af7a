#pragma once
// Authoring commands for routes: they steer the husband as a person would, through the virtual inputs
// only (the look axes and Vertical), reading his pose as a person reads the screen, and decide their
// inputs in blocks of a tenth of a second so that a recording (--record) stays short.
//
//   walk-to X Z [within S]     turn (Mouse X) and walk (Vertical) until within 0.3 m of the floor point
//   look-at X Y Z [within S]   turn the view (Mouse X, Mouse Y) to face the point
//   look-at PATH [within S]    ... to face the object (the middle of its collider, or its origin)

namespace tiptoe {
class ScriptRunner;

/// Adds walk-to and look-at. `frameTime`: the seconds of one frame (the headless fixed frame time).
void AddAuthoringCommands(ScriptRunner& script, float frameTime);
}  // namespace tiptoe
