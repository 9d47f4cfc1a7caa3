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
  target_compile_options(${name} PRIVATE ${BREV_WARNINGS})
  target_link_libraries(${name} PRIVATE brev_testsupport ${ARG_LIBS})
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
