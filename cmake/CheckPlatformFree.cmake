# Fails when a source of the platform-free core includes a Windows header, or when one of
# exchange/ (text and layout that other programs get, free of the window) includes anything
# of render/ or the window's state. Run as a test:
#   cmake -DSOURCES=<list> -P CheckPlatformFree.cmake
foreach(source IN LISTS SOURCES)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
        if(line MATCHES "[<\"/](windows|winuser|wingdi|winbase|windef|shellapi|commctrl)\\.h[>\"]"
           OR line MATCHES "_win\\.h[>\"]")
            message(SEND_ERROR "${source} is part of the platform-free core but includes: ${line}")
        endif()
        if(source MATCHES "/exchange/[^/]+$" AND line MATCHES "[<\"](render/|terrain/window_state\\.h)")
            message(SEND_ERROR "${source} is part of exchange/ but includes: ${line}")
        endif()
    endforeach()
endforeach()
