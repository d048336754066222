# Shared settings for the project's own targets.

# The kind of library tolvo_library and tolvo_app_library make. Shared libraries need
# position-independent code in the static ones they take in, too.
if(TOLVO_SHARED_LIBS)
  set(TOLVO_LIBRARY_TYPE SHARED)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
else()
  set(TOLVO_LIBRARY_TYPE STATIC)
endif()

# Warnings as errors for our code only; third-party headers come in as SYSTEM.
# GCC 12's flow-sensitive warnings depend on what the optimiser inlines, and at -O2
# and above they fire inside libstdc++ on correct code; in optimised builds they stay
# warnings. The Debug build (the one the tests and CI run) keeps every one an error.
set(TOLVO_OPTIMISER_WARNINGS null-dereference maybe-uninitialized restrict
  array-bounds stringop-overflow stringop-overread dangling-pointer)
function(tolvo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
    -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Wunused -Woverloaded-virtual
    -Wnull-dereference -Wformat=2 -Wno-missing-field-initializers -Werror)
  foreach(w IN LISTS TOLVO_OPTIMISER_WARNINGS)
    target_compile_options(${target} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:-Wno-error=${w}>")
  endforeach()
endfunction()

# Precompiled headers (TOLVO_PCH): one target per header set compiles it once, with the
# flags of the targets that reuse it; GCC refuses (and -Werror fails) a header compiled
# with other options, or with a macro defined that its user lacks (or the reverse, for a
# macro the header mentions). A source of its own gives the target something to build.
# INCLUDES_OF takes only the include folders of libraries, not their definitions.
function(tolvo_pch_target target)
  cmake_parse_arguments(ARG "" "" "HEADERS;LINK;INCLUDES_OF" ${ARGN})
  file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/generated/${target}.cc"
    CONTENT "// Compiles the precompiled headers of ${target}; nothing of its own.\n")
  add_library(${target} STATIC "${CMAKE_BINARY_DIR}/generated/${target}.cc")
  target_link_libraries(${target} PRIVATE ${ARG_LINK})
  foreach(lib IN LISTS ARG_INCLUDES_OF)
    target_include_directories(${target} SYSTEM PRIVATE
      "$<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>")
  endforeach()
  target_precompile_headers(${target} PRIVATE ${ARG_HEADERS})
  tolvo_warnings(${target})
endfunction()

# The daemon's sources share the standard library and the JSON library; fmt stays out,
# since only some targets get its FMT_SHARED, which its headers read.
if(TOLVO_PCH)
  find_package(nlohmann_json 3.11 REQUIRED)
  tolvo_pch_target(tolvo_pch LINK nlohmann_json::nlohmann_json HEADERS
    <algorithm> <array> <atomic> <cerrno> <charconv> <chrono> <condition_variable> <cstddef>
    <cstdint> <cstring> <expected> <filesystem> <functional> <map> <memory> <mutex>
    <optional> <set> <span> <string> <string_view> <system_error> <thread> <unordered_map>
    <utility> <variant> <vector> <nlohmann/json.hpp>)
endif()

# A library of ours: sources, and the repository root as include root
# so that headers are named by their module ("ipc/records.h").
function(tolvo_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_library(${target} ${TOLVO_LIBRARY_TYPE} ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/helper"
    "${PROJECT_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/generated")
  target_link_libraries(${target} PUBLIC ${ARG_LINK})
  tolvo_warnings(${target})
  if(TOLVO_PCH)
    target_precompile_headers(${target} REUSE_FROM tolvo_pch)
  endif()
endfunction()

# A GoogleTest executable; each test case becomes a ctest test.
# SERIAL runs the target's cases alone: for tests whose timing a loaded machine upsets.
function(tolvo_test target)
  cmake_parse_arguments(ARG "SERIAL" "" "SOURCES;LINK" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LINK} GTest::gmock GTest::gtest_main)
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_compile_definitions(${target} PRIVATE
    TOLVO_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")
  tolvo_warnings(${target})
  set(serial FALSE)
  if(ARG_SERIAL)
    set(serial TRUE)
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "TZ=UTC" RUN_SERIAL ${serial})
endfunction()

# Adds every immediate subfolder that has a CMakeLists.txt, so a new module or test
# folder needs no edit of its parent. Folder names given as arguments are left out (their
# parent adds them under a switch of their own).
macro(tolvo_add_subdirectories)
  file(GLOB _tolvo_children LIST_DIRECTORIES true CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT _tolvo_children)
  set(_tolvo_skip ${ARGN})
  foreach(_tolvo_child IN LISTS _tolvo_children)
    get_filename_component(_tolvo_name "${_tolvo_child}" NAME)
    if(_tolvo_name IN_LIST _tolvo_skip)
      continue()
    endif()
    if(IS_DIRECTORY "${_tolvo_child}" AND EXISTS "${_tolvo_child}/CMakeLists.txt")
      add_subdirectory("${_tolvo_child}")
    endif()
  endforeach()
endmacro()
