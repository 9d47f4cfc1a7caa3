# Unity builds: the sources of each library and test program are compiled in
# batches, one translation unit per batch, which parses the Qt and standard
# headers once per batch instead of once per source. unity-groups.py keeps
# apart two sources that could see each other's file-local names or macros;
# a batch is formed again whenever a source changes. A source that must stay
# alone sets SKIP_UNITY_BUILD_INCLUSION.
option(BREV_UNITY "Compile the sources of each library and test program in batches" ON)
set(BREV_UNITY_LIB_BATCH 8 CACHE STRING "Library sources per batch")
set(BREV_UNITY_TEST_BATCH 8 CACHE STRING "Test sources per batch")
find_package(Python3 REQUIRED COMPONENTS Interpreter)
# brev_script_lines(<out> <script> <args>...): the lines a script of cmake/ prints.
function(brev_script_lines out script)
  execute_process(COMMAND ${Python3_EXECUTABLE} -S ${PROJECT_SOURCE_DIR}/cmake/${script} ${ARGN}
                  OUTPUT_VARIABLE _lines RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "cmake/${script} failed")
  endif()
  string(REGEX REPLACE "\n$" "" _lines "${_lines}")
  string(REPLACE "\n" ";" _lines "${_lines}")
  set(${out} "${_lines}" PARENT_SCOPE)
endfunction()

# brev_unity(<target> <batch size>) marks a target; brev_unity_flush() forms
# the batches of every target marked so far, in one run of the scan.
function(brev_unity target batch)
  if(BREV_UNITY)
    set_property(GLOBAL APPEND PROPERTY BREV_UNITY_PENDING ${target})
    set_property(TARGET ${target} PROPERTY BREV_UNITY_BATCH ${batch})
  endif()
endfunction()

function(brev_unity_flush)
  get_property(_targets GLOBAL PROPERTY BREV_UNITY_PENDING)
  set_property(GLOBAL PROPERTY BREV_UNITY_PENDING)
  if(NOT _targets)
    return()
  endif()
  set(_lines)
  foreach(target IN LISTS _targets)
    get_target_property(_sources ${target} SOURCES)
    get_target_property(_dir ${target} SOURCE_DIR)
    get_target_property(_batch ${target} BREV_UNITY_BATCH)
    set(_files)
    foreach(src IN LISTS _sources)
      get_filename_component(_abs ${src} ABSOLUTE BASE_DIR ${_dir})
      if(_abs MATCHES "\\.cpp$")
        list(APPEND _files ${_abs})
      endif()
    endforeach()
    if(_files)
      # Formed again when a source changes.
      set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_files})
      list(JOIN _files " " _line)
      string(APPEND _lines "${target} ${_batch} ${_line}\n")
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
      if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # A source's own types count as the main file's only when it is compiled
        # alone; the header check still warns for types in headers.
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
      endif()
    endif()
  endforeach()
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/cmake/unity-groups.py)
  string(MD5 _id "${_targets}")
  set(_lines_file ${CMAKE_BINARY_DIR}/unity/${_id}.lines)
  file(WRITE ${_lines_file} "${_lines}")
  brev_script_lines(_groups unity-groups.py ${CMAKE_BINARY_DIR}/unity/scan.cache ${_lines_file})
  # One line per source in a batch of two or more: <target> <batch> <0|1 first> <file>;
  # batches of one source are compiled as plain sources.
  foreach(line IN LISTS _groups)
    string(REPLACE " " ";" _f "${line}")
    list(POP_FRONT _f _target _k _first _file)
    set_source_files_properties(${_file} TARGET_DIRECTORY ${_target} PROPERTIES UNITY_GROUP ${_target}_${_k})
    if(NOT _first)
      # Its header is not the first thing its batch parses.
      set_property(GLOBAL APPEND PROPERTY BREV_UNITY_NOT_FIRST ${_file})
    endif()
  endforeach()
endfunction()

# brev_subsystem(<name> MODEL|UI SOURCES ... [LIBS ...])
# One object library per subsystem folder; its objects are collected into
# brev_model (no widgets) or brev_ui (widgets).
# Without SOURCES, every .cpp file of the calling folder is taken.
function(brev_subsystem name kind)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT ARG_SOURCES)
    return()  # a folder whose first source has not landed yet
  endif()
  set(target brev_${name})
  add_library(${target} OBJECT ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${target} PRIVATE ${BREV_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_LIBS})
  brev_unity(${target} ${BREV_UNITY_LIB_BATCH})
  if(kind STREQUAL "MODEL")
    set_property(GLOBAL APPEND PROPERTY BREV_MODEL_LIBS ${target})
  elseif(kind STREQUAL "UI")
    set_property(GLOBAL APPEND PROPERTY BREV_UI_LIBS ${target})
  else()
    message(FATAL_ERROR "brev_subsystem: kind must be MODEL or UI")
  endif()
endfunction()

# brev_test_code(<target> [UI]): the compile options and precompiled header of
# test code; UI for code that uses the widget library.
function(brev_test_code target)
  target_compile_options(${target} PRIVATE ${BREV_WARNINGS} ${BREV_TEST_COMPILE_OPTIONS})
  if(ARGN STREQUAL "UI")
    brev_use_pch(${target} brev_pch_test_ui)
  else()
    brev_use_pch(${target} brev_pch_test)
  endif()
endfunction()

# The test programs link the libraries as shared objects (brev_model_shared,
# brev_ui_shared: the same objects as the static ones the program links), so
# that a change relinks two libraries instead of every test program.
function(brev_test_libs out)
  set(_libs)
  foreach(lib IN LISTS ARGN)
    if(lib STREQUAL "brev_model" OR lib STREQUAL "brev_ui")
      set(lib ${lib}_shared)
    endif()
    list(APPEND _libs ${lib})
  endforeach()
  set(${out} ${_libs} PARENT_SCOPE)
endfunction()

# brev_test(<name> SOURCES ... [LIBS ...]): one GoogleTest program per suite.
# Without SOURCES, every .cpp file of the calling folder is taken.
# RESOURCE_LOCK <name> keeps the program's tests from running beside others
# that hold the same lock (a shared server, say).
function(brev_test name)
  cmake_parse_arguments(ARG "" "RESOURCE_LOCK" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT ARG_SOURCES)
    return()
  endif()
  brev_test_libs(_libs ${ARG_LIBS})
  if("brev_ui_shared" IN_LIST _libs)
    # The ui links the program's start-up installs.
    list(APPEND ARG_SOURCES ${PROJECT_SOURCE_DIR}/tests/support/UiLinks.cpp)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  brev_unity(${name} ${BREV_UNITY_TEST_BATCH})
  if("brev_ui_shared" IN_LIST _libs)
    brev_test_code(${name} UI)
  else()
    brev_test_code(${name})
  endif()
  target_link_libraries(${name} PRIVATE brev_testsupport ${_libs})
  # A changed library is loaded at the next run; only the program's own
  # objects make it relink.
  set_target_properties(${name} PROPERTIES LINK_DEPENDS_NO_SHARED ON)
  set(_timeout 600)
  if(ARG_RESOURCE_LOCK)
    # A shared-server test takes seconds; one that waits minutes is hung
    # (a dummy JACK server now and then stops running a client it started).
    set(_timeout 180)
  endif()
  # 77: a test that cannot judge on this machine says so and is skipped.
  set(_props ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${_timeout} SKIP_RETURN_CODE 77)
  if(ARG_RESOURCE_LOCK)
    list(APPEND _props RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
    if(ARG_RESOURCE_LOCK STREQUAL "audio_server")
      list(APPEND _props FIXTURES_REQUIRED brev_jack_registry)
    endif()
  endif()
  # The programs on the audio server run on a JACK test server: their tests
  # are named "Jack/<suite>.<test>", so `ctest -R Jack` selects all of them.
  set(_prefix "")
  if(ARG_RESOURCE_LOCK STREQUAL "audio_server")
    set(_prefix "Jack/")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 TEST_PREFIX "${_prefix}" PROPERTIES ${_props})
endfunction()

# brev_test_whole(<name>): the program run once with all its tests in one
# process, as a developer runs it, so that state one test leaves for the next
# (a timer, a folder, a cached object) fails here; ctest's own entries each
# run one test alone. For programs that run whole in well under a minute.
function(brev_test_whole name)
  add_test(NAME ${name}.Whole COMMAND ${name})
  set_tests_properties(${name}.Whole PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300
                       SKIP_RETURN_CODE 77)
endfunction()
