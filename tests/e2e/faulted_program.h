// A Marovik.exe started with the fault injector (e2e_faults.dll) loaded before its first
// instruction, sharing the block through which the driver sets the plan and reads the
// counts of the calls (tests/e2e/fault_plan.h). The faults case fails calls with it; other
// cases only read the counts, with faults off.
#pragma once

#include <windows.h>

#include "tests/e2e/driver_common.h"
#include "tests/e2e/fault_plan.h"

struct FaultedProgram {
    Program p;
    HANDLE mapping = nullptr;
    FaultBlock* block = nullptr;
    FaultedProgram() = default;
    FaultedProgram(const FaultedProgram&) = delete;
    FaultedProgram& operator=(const FaultedProgram&) = delete;
    ~FaultedProgram()
    {
        StopProgram(p);
        if (block != nullptr)
            UnmapViewOfFile(block);
        if (mapping != nullptr)
            CloseHandle(mapping);
    }
};

// Starts the program suspended, gives it the shared block with the plan, loads the
// injector into it with a thread of its own that runs LoadLibraryW (kernel32 lies at the
// same address in every process of a session), and lets it run once the library has
// rewritten its imports.
// With environment_plan, the library takes its plan from MAROVIK_FAULTS instead, and no
// block is made. `variant` is the program's folder under the programs folder; `annotations`
// which annotation calls the library answers itself (AnnotationPlan bits).
bool LaunchFaulted(FaultedProgram& f, FaultMode mode, int target, int ordinal,
                   const wchar_t* environment_plan = nullptr, const wchar_t* variant = L"pattern",
                   LONG annotations = ANNOTATIONS_PASSED_ON);

// The variant started with the injector, faults off, shown with the focus on its window, the
// driver's view and terrain those of a fresh start (UseStartView, LoadPatternTerrain).
bool StartCounted(FaultedProgram& f, const wchar_t* variant = L"pattern");
