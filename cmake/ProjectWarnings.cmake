# Warnings for the project's own targets, clean in every preset.
function(marovik_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /permissive-)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion
                                                 -Wpedantic -Wold-style-cast -Wnon-virtual-dtor)
    endif()
endfunction()
