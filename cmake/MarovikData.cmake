# The data tools' interpreter and the rules that make datasets in the build tree, shared by
# the program's resources (resources/) and the tests of the data tools (tools/data/). The
# datasets are never committed: the real pair is made from the NASA sources, the test
# pair of known content (with its broken variants) by a script of the project's own.
include_guard(GLOBAL)

# Cached, since the guard above keeps a second folder that includes this from setting it.
set(MAROVIK_DATA_TOOLS "${CMAKE_SOURCE_DIR}/tools/data" CACHE INTERNAL "")

# Debian's own interpreter, which has numpy; another python3 on the PATH may not.
find_program(MAROVIK_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT MAROVIK_PYTHON)
    find_program(MAROVIK_PYTHON NAMES python3 REQUIRED)
endif()

set(MAROVIK_DATA_DIR "$ENV{MAROVIK_DATA_DIR}" CACHE PATH
    "Folder with the NASA source files; searched before the build's data cache and ../shared/data")
option(MAROVIK_DATA_DOWNLOAD "Download the NASA SVS source files into the data cache when none are found" OFF)
set(MAROVIK_DATA_CACHE "${CMAKE_BINARY_DIR}/data-cache" CACHE INTERNAL "")

# The data tool's --search arguments, in the order of the places it looks in.
function(marovik_data_search_args out)
    set(args "")
    foreach(folder IN ITEMS "${MAROVIK_DATA_DIR}" "${MAROVIK_DATA_CACHE}" "${CMAKE_SOURCE_DIR}/../shared/data")
        if(folder)
            get_filename_component(folder "${folder}" ABSOLUTE)
            list(APPEND args --search "${folder}")
        endif()
    endforeach()
    set(${out} "${args}" PARENT_SCOPE)
endfunction()

# marovik_add_test_datasets(<target> <folder> [ALL])
#
# Writes test_relief.bin, test_elevation.bin, test_relief_short.bin and
# test_elevation_long.bin into <folder>; <target> depends on all four.
function(marovik_add_test_datasets target folder)
    set(files "")
    foreach(name IN ITEMS test_relief test_elevation test_relief_short test_elevation_long)
        list(APPEND files "${folder}/${name}.bin")
    endforeach()
    add_custom_command(
        OUTPUT ${files}
        COMMAND "${MAROVIK_PYTHON}" "${MAROVIK_DATA_TOOLS}/make_test_datasets.py" "${folder}"
        DEPENDS "${MAROVIK_DATA_TOOLS}/make_test_datasets.py"
        COMMENT "Writing the test datasets"
        VERBATIM)
    add_custom_target(${target} ${ARGN} DEPENDS ${files})
endfunction()

# marovik_add_gazetteer(<target> <file> [ALL])
#
# Writes the gazetteer resource (the approved names of the IAU's lunar gazetteer, found
# like the other sources) to <file>; <target> depends on it. The export is small and the
# same for the program and its tests, so the test programs carry the real one too.
function(marovik_add_gazetteer target file)
    marovik_data_search_args(search_args)
    execute_process(COMMAND "${MAROVIK_PYTHON}" "${MAROVIK_DATA_TOOLS}/marovik_data.py" names-source ${search_args}
                    OUTPUT_VARIABLE source OUTPUT_STRIP_TRAILING_WHITESPACE)
    add_custom_command(
        OUTPUT "${file}"
        COMMAND "${MAROVIK_PYTHON}" "${MAROVIK_DATA_TOOLS}/marovik_data.py" gazetteer ${search_args} "${file}"
        DEPENDS "${MAROVIK_DATA_TOOLS}/marovik_data.py" ${source}
        COMMENT "Writing the gazetteer"
        VERBATIM)
    add_custom_target(${target} ${ARGN} DEPENDS "${file}")
endfunction()

# marovik_add_real_elevation(<target> <file> <found_var>)
#
# Writes the real elevation grid alone, as the program embeds it, to <file> for the native
# tests and benchmarks of the light, when an elevation source is found; <found_var> tells
# whether one was (without one, <target> is not made and they use a synthetic grid).
function(marovik_add_real_elevation target file found_var)
    marovik_data_search_args(search_args)
    execute_process(COMMAND "${MAROVIK_PYTHON}" "${MAROVIK_DATA_TOOLS}/marovik_data.py" elevation-source ${search_args}
                    OUTPUT_VARIABLE source OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(source STREQUAL "")
        set(${found_var} FALSE PARENT_SCOPE)
        return()
    endif()
    set(depends "${source}")
    if(source MATCHES "[.]LBL$")
        string(REGEX REPLACE "[.]LBL$" ".IMG" image "${source}")
        list(APPEND depends "${image}")
    endif()
    add_custom_command(
        OUTPUT "${file}"
        COMMAND "${MAROVIK_PYTHON}" "${MAROVIK_DATA_TOOLS}/marovik_data.py" elevation "${source}" "${file}"
        DEPENDS "${MAROVIK_DATA_TOOLS}/marovik_data.py" ${depends}
        COMMENT "Writing the real elevation grid"
        VERBATIM)
    add_custom_target(${target} DEPENDS "${file}")
    set(${found_var} TRUE PARENT_SCOPE)
endfunction()
