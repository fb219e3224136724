# What a Windows user receives: a folder Marovik-<version>-win64/ with the program, its
# read-me, licence and notice, the texts with Windows line ends. `cmake --install` puts it
# together; scripts/release.sh zips it (release/make_zip.py) with fixed entry times, order
# and permissions, which CPack's archives do not have.
include_guard(GLOBAL)

set(MAROVIK_RELEASE_NAME "Marovik-${PROJECT_VERSION}-win64")
set(MAROVIK_VERSION "${PROJECT_VERSION}")
set(release_texts "${CMAKE_BINARY_DIR}/release-texts")
configure_file("${CMAKE_SOURCE_DIR}/release/README.txt" "${release_texts}/README.txt" @ONLY NEWLINE_STYLE CRLF)
configure_file("${CMAKE_SOURCE_DIR}/LICENSE" "${release_texts}/LICENSE.txt" @ONLY NEWLINE_STYLE CRLF)
# The notice as the zip has it: it names the licence by the file beside it and the elevation
# product this build's grid was made from (the one the data tool chose, resources/).
if(MAROVIK_ELEVATION_SOURCE STREQUAL "moon_gld100_16ppd_uint.tif")
    set(elevation_product "LRO LROC WAC GLD100 v1.2 (WAC_GLD100_E000N1800_016P)")
elseif(MAROVIK_ELEVATION_SOURCE STREQUAL "ldem_16_uint.tif")
    set(elevation_product "NASA SVS CGI Moon Kit \"ldem_16_uint.tif\" (LRO LOLA)")
elseif(MAROVIK_ELEVATION_SOURCE MATCHES "^LDEM_4")
    set(elevation_product "LRO LOLA LDEM_4 V3.0")
else()
    set(elevation_product "none found when this build was configured")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/NOTICE")
file(READ "${CMAKE_SOURCE_DIR}/NOTICE" notice)
string(REPLACE "(see LICENSE)" "(see LICENSE.txt)" notice "${notice}")
string(APPEND notice "\nThe elevation grid of this copy of Marovik was made from:\n${elevation_product}.\n")
file(WRITE "${CMAKE_BINARY_DIR}/NOTICE.release" "${notice}")
configure_file("${CMAKE_BINARY_DIR}/NOTICE.release" "${release_texts}/NOTICE.txt" @ONLY NEWLINE_STYLE CRLF)
# The release command names the zip after the folder.
file(WRITE "${CMAKE_BINARY_DIR}/release-name.txt" "${MAROVIK_RELEASE_NAME}\n")

install(TARGETS Marovik RUNTIME DESTINATION .)
install(FILES "${release_texts}/README.txt" "${release_texts}/LICENSE.txt" "${release_texts}/NOTICE.txt"
        DESTINATION .)
