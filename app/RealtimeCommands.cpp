/*
 * Gives scripts the commands that need the real-time host: virtual axes, buttons and keys, taps,
 * screenshots, and shifts of the reward clock. Each handler checks its words, reports a mistake
 * through the runner's Fail and returns, or else acts on the host's input and UI systems. Input is
 * only queued or set here; the frames that follow act on it.
 */
#include "app/RealtimeCommands.h"

#include <charconv>
#include <cstdlib>

#include "app/RealtimeHost.h"
#include "app/ScriptRunner.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyCode.h"
#include "engine/platform/RewardClock.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

namespace tiptoe {

void AddRealtimeCommands(ScriptRunner& script, RealtimeHost& host) {
    // The handlers keep this pointer for as long as the script holds them, so the host must
    // outlive the last command run.
    RealtimeHost* h = &host;
    script.AddCommand("axis", [h](ScriptRunner& s, const std::vector<std::string>& a) {
        char* end = nullptr;
        if (a.size() != 2) return s.Fail("usage: axis NAME VALUE (Horizontal, Vertical, Mouse X, Mouse Y)");
        float v = std::strtof(a[1].c_str(), &end);
        // strtof stops at the first character it cannot use; anything left over, as in "0.5x",
        // means the word was not a number.
        if (*end != '\0') return s.Fail("axis: expected a number, got '" + a[1] + "'");
        h->Input().SetAxis(a[0], v);
    });
    script.AddCommand("axis-clear", [h](ScriptRunner& s, const std::vector<std::string>& a) {
        if (a.size() != 1) return s.Fail("usage: axis-clear NAME");
        h->Input().ClearAxis(a[0]);
    });
    script.AddCommand("press", [h](ScriptRunner& s, const std::vector<std::string>& a) {
        if (a.size() != 1) return s.Fail("usage: press BUTTON (Jump, Fire1, Fire2)");
        h->Input().PressButton(a[0]);
    });
    script.AddCommand("release", [h](ScriptRunner& s, const std::vector<std::string>& a) {
        if (a.size() != 1) return s.Fail("usage: release BUTTON");
        h->Input().ReleaseButton(a[0]);
    });
    script.AddCommand("key", [h](ScriptRunner& s, const std::vector<std::string>& a) {
        if (a.size() != 2 || (a[1] != "down" && a[1] != "up")) return s.Fail("usage: key NAME down|up");
        auto code = KeyCodeFromName(a[0]);
        if (!code) return s.Fail("key: no key named '" + a[0] + "'");
        h->Input().SetKey(*code, a[1] == "down");
    });
    script.AddCommand("tap", [h](ScriptRunner& s, const std::vector<std::string>& a) {
        // A tap where a person would put a finger: the centre of the widget, through hit testing, so a
        // hidden, covered or disabled widget does not take it.
        if (a.size() != 1) return s.Fail("usage: tap PATH");
        GameObject* o = s.Object(a[0]);
        if (!o) return;
        Vec2 topLeft, bottomRight;
        // The corners themselves are not needed, only the answer whether the object has a
        // rectangle on screen.
        if (!h->Ui().ScreenRect(*o, topLeft, bottomRight)) return s.Fail("tap " + a[0] + ": it is not on screen");
        Vec2 at = h->Ui().ScreenCenter(*o);
        UiSystem::Hit hit = h->Ui().Raycast(at);
        // The control hit may be the named object, something under it, or something above it. The
        // last case lets a script name a label inside a button: the hit control is the button, and
        // the label is its child.
        bool mine = hit.control && (&hit.control->Object() == o || hit.control->Object().IsChildOf(o) ||
                                    o->IsChildOf(&hit.control->Object()));
        if (!mine) {
            std::string what = hit.graphic ? "'" + hit.graphic->Object().Name() + "'" : "nothing that takes taps";
            return s.Fail("tap " + a[0] + ": a finger there touches " + what);
        }
        if (!hit.interactable) return s.Fail("tap " + a[0] + ": the widget is not interactable now");
        // Press and release go in at the same point before any frame runs, and the one-frame wait
        // lets the game handle them before the next script line.
        h->Input().InjectPointerDown(at);
        h->Input().InjectPointerUp(at);
        s.WaitFrames(1);
    });
    script.AddCommand("screenshot", [h](ScriptRunner& s, const std::vector<std::string>& a) {
        if (a.size() != 1) return s.Fail("usage: screenshot FILE.png");
        // Skipping without failing lets the same script run both with and without a window.
        if (h->Headless()) {
            s.Print("screenshot " + a[0] + " skipped: headless");
            return;
        }
        if (!h->Screenshot(a[0])) s.Fail("screenshot " + a[0] + ": could not be written");
    });
    script.AddCommand("clock", [](ScriptRunner& s, const std::vector<std::string>& a) {
        // The wall clock the daily and timed rewards read, moved as a player would move the device's.
        long long seconds = 0;
        const std::string usage = "usage: clock +SECONDS | -SECONDS | +Nd | -Nd (days)";
        if (a.size() != 1 || a[0].size() < 2 || (a[0][0] != '+' && a[0][0] != '-')) return s.Fail(usage);
        std::string number = a[0];
        long long unit = 1;
        // A trailing d switches the unit to days: "+2d" becomes "+2" with a unit of 86400, a shift
        // of 172800 seconds.
        if (number.back() == 'd') {
            unit = 86400;
            number.pop_back();
        }
        auto [end, ec] = std::from_chars(number.data() + 1, number.data() + number.size(), seconds);
        // The limit is divided by the unit so that the multiplication below cannot overflow:
        // 31622400000000 for plain seconds, 366000000 for days.
        if (ec != std::errc() || end != number.data() + number.size() || seconds > 1'000'000LL * 366 * 86400 / unit)
            return s.Fail("clock: " + usage + ", got '" + a[0] + "'");
        RewardClock::Shift((number[0] == '-' ? -seconds : seconds) * unit);
    });
}

}  // namespace tiptoe
