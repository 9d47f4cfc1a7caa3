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
  add_executable(${name} ${ARG_SOURCES})
  brev_test_libs(_libs ${ARG_LIBS})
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
  set(_props ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${_timeout})
  if(ARG_RESOURCE_LOCK)
    list(APPEND _props RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES ${_props})
endfunction()
