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
configure_file("${CMAKE_SOURCE_DIR}/NOTICE" "${release_texts}/NOTICE.txt" @ONLY NEWLINE_STYLE CRLF)
# The release command names the zip after the folder.
file(WRITE "${CMAKE_BINARY_DIR}/release-name.txt" "${MAROVIK_RELEASE_NAME}\n")

install(TARGETS Marovik RUNTIME DESTINATION .)
install(FILES "${release_texts}/README.txt" "${release_texts}/LICENSE.txt" "${release_texts}/NOTICE.txt"
        DESTINATION .)
