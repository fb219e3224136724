# Settings of the project's Windows code and executables.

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
