# GoogleTest for the project's tests. The native build takes the installed package where
# it provides its CMake files; a cross build (and a host without the package) compiles the
# framework from its sources, since no package carries it built for the target.
include_guard(GLOBAL)

set(MAROVIK_GOOGLETEST_SOURCE "/usr/src/googletest" CACHE PATH
    "GoogleTest's source folder, compiled with the project where no installed package fits")

if(NOT CMAKE_CROSSCOMPILING)
    find_package(GTest CONFIG QUIET)
endif()
if(NOT TARGET GTest::gtest_main)
    if(NOT EXISTS "${MAROVIK_GOOGLETEST_SOURCE}/CMakeLists.txt")
        message(FATAL_ERROR "GoogleTest not found: install the googletest package or set MAROVIK_GOOGLETEST_SOURCE")
    endif()
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory("${MAROVIK_GOOGLETEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
endif()
include(GoogleTest)
