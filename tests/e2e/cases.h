// The end-to-end cases, one function each, by the file that holds them. A new case is a
// function in one of these files (or a new one), declared here, and one row in the table
// of driver_main.cpp.
#pragma once

#include <cstdint>
#include <string>

// cases_start_view.cpp
void CaseStart();
void CaseDpi();
void CaseView();
void CaseWindowRules();

// cases_picks_hover.cpp
void CasePicks();

// cases_keyboard.cpp
void CaseKeyboard();

// cases_clipboard.cpp
void CaseCopy();
void CasePaste();
void CaseStartSlopes();
void CaseCopyFigure(const std::wstring& language);

// cases_names.cpp
void CasePasteNames();
void CaseNoNames();
void CasePasteRefusals();
void CaseTransectUndo();

// cases_instance_tray.cpp
void CaseSingleInstance();
void CaseTrayStart();
void CaseTrayRefused();
void CaseTaskbarCreatedAgain();
void CaseMutexHeld();
void CaseTrayMinute(int seconds);
void CaseTrayLateAnswer();
void CaseTrayCallbacks();

// cases_language_damaged.cpp
void CaseLanguage(const std::wstring& language);
void CaseDamaged(const std::wstring& variant, const std::wstring& language);

// cases_reliability.cpp
void CaseLongRun(int frames_wanted);
void CaseJunkArguments();
void CaseHostileDpi(int dpi);

// cases_random_input.cpp
void CaseRandomInput(std::uint64_t seed, int count);

// cases_accessibility.cpp
void CaseAccessibility();
void CaseAccessibilityLanguage();
void CaseAccessibilityRandom(std::uint64_t seed, int count);

// cases_light.cpp
void CaseLight();

// cases_light_pixels.cpp
void CaseLightPixels();

// cases_globe.cpp
void CaseGlobe();

// cases_faults.cpp
void CaseFaults(std::uint64_t seed);

// screenshot.cpp: not cases, the pictures of scripts/run.sh and tests/e2e/run.sh.
void Screenshot(const std::wstring& variant, const std::wstring& out);
int CaptureRunning(const std::wstring& out);
