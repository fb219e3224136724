# Settings of the project's Windows code and executables.

# Built on Linux, every Windows program that CTest runs goes through the Wine loader, in
# the build's own Wine prefix and without Wine's debug chatter. Set before any target is
# made, since each target takes its emulator when it is created.
if(CMAKE_CROSSCOMPILING AND CMAKE_HOST_UNIX AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    find_program(WINE64_LOADER NAMES wine64 PATHS /usr/lib/wine /usr/bin NO_DEFAULT_PATH)
    if(NOT WINE64_LOADER)
        set(WINE64_LOADER /usr/lib/wine/wine64)
    endif()
    set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all
        ${WINE64_LOADER})
endif()

# The same sources give the same executable bytes wherever and whenever they are built:
# no link time in the PE header, and no build folder in whatever the compiler writes from
# a file name. Each flag only where the tools take it.
if(NOT MSVC)
    include(CheckCXXCompilerFlag)
    include(CheckLinkerFlag)
    check_cxx_compiler_flag("-ffile-prefix-map=a=b" MAROVIK_HAS_FILE_PREFIX_MAP)
    if(MAROVIK_HAS_FILE_PREFIX_MAP)
        add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}=." "-ffile-prefix-map=${CMAKE_BINARY_DIR}=.")
    endif()
    check_linker_flag(CXX "-Wl,--no-insert-timestamp" MAROVIK_HAS_NO_INSERT_TIMESTAMP)
    if(MAROVIK_HAS_NO_INSERT_TIMESTAMP)
        add_link_options("-Wl,--no-insert-timestamp")
    endif()
endif()

# Code that includes windows.h: wide-character API, Windows 10 headers.
function(marovik_windows_code target)
    target_compile_definitions(${target} PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                                                _WIN32_WINNT=0x0A00 WINVER=0x0A00)
endfunction()

# Every executable: static runtime, so that it imports only system DLLs, and sections
# aligned to 4096 bytes in the file, which lets the loader map the embedded datasets and
# page them in on demand instead of reading the whole image at start.
function(marovik_windows_executable target)
    marovik_windows_code(${target})
    if(MINGW)
        target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++
                                              -Wl,--file-alignment,4096)
    endif()
endfunction()
