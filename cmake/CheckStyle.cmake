# Fails when a C++ source of the project is not laid out as .clang-format says. Run as a test:
#   cmake -DCLANG_FORMAT=<program> -DROOT=<source root> -P CheckStyle.cmake
# Fix what it names with: clang-format -i <file>
set(sources "")
foreach(folder IN ITEMS terrain numbers render exchange shell resources tests benchmarks tools)
    file(GLOB_RECURSE found "${ROOT}/${folder}/*.cpp" "${ROOT}/${folder}/*.h")
    list(APPEND sources ${found})
endforeach()
execute_process(COMMAND "${CLANG_FORMAT}" --dry-run --Werror ${sources}
                WORKING_DIRECTORY "${ROOT}" RESULT_VARIABLE rc ERROR_VARIABLE complaints)
if(NOT rc EQUAL 0)
    message(SEND_ERROR "Not laid out as .clang-format says:\n${complaints}")
endif()
