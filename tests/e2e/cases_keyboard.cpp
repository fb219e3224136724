// The focus cycle of Tab and Shift+Tab, and Enter on what has the focus.
#include "tests/e2e/cases.h"

#include "tests/e2e/driver_common.h"

// Tab and Shift+Tab cycle the focus; Enter clicks a focused button or picks the centre.
void CaseKeyboard()
{
    ScopedProgram s;
    if (!StartFocused(s.p))
        return;
    const HWND w = s.p.window;
    const HWND out = GetDlgItem(w, 102);
    const HWND in = GetDlgItem(w, 103);
    const HWND full = GetDlgItem(w, 104);

    const struct {
        bool shift;
        HWND expected;
        const char* name;
    } steps[] = {
        {false, out, "Tab to -"},
        {false, in, "Tab to +"},
        {false, full, "Tab to Full map"},
        {false, w, "Tab to the window"},
        {true, full, "Shift+Tab to Full map"},
        {true, in, "Shift+Tab to +"},
        {true, out, "Shift+Tab to -"},
        {true, w, "Shift+Tab to the window"},
        {true, full, "Shift+Tab again"},
        {false, w, "Tab from Full map"},
    };
    for (const auto& step : steps) {
        TypeKey(VK_TAB, step.shift);
        CHECK(WaitUntil([&] { return FocusOf(s.p) == step.expected; }, EFFECT_MS), "%s: the focus is elsewhere",
              step.name);
    }

    // Enter on the focused "+" zooms in about the middle of the map.
    TypeKey(VK_TAB);
    TypeKey(VK_TAB);
    CHECK(WaitUntil([&] { return FocusOf(s.p) == in; }, EFFECT_MS), "no focus on +");
    Image before = SettledClient(w);
    TypeKey(VK_RETURN);
    CHECK(FrameChanges(w, before), "Enter on + changed nothing");
    Image after = SettledClient(w);
    CheckZoomed(before, after, {400, 260}, 2.0, "Enter on +");
    CHECK(!ChartIsEmpty(after), "Enter on + placed a point");

    // Enter with the main window focused places A under the centre cross.
    TypeKey(VK_TAB);
    TypeKey(VK_TAB);
    CHECK(WaitUntil([&] { return FocusOf(s.p) == w; }, EFFECT_MS), "no focus on the main window");
    TypeKey(VK_RETURN);
    CHECK(WaitUntil([&] { return ChartIsEmpty(CaptureClient(w)); }, EFFECT_MS), "Enter on the main window placed no A");
    after = SettledClient(w);
    CHECK(after.At(393, 260) == AMBER && after.At(407, 260) == AMBER, "A is not under the centre cross");
}
