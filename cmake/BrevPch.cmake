# Precompiled headers of the test code: the standard library, Qt and
# GoogleTest headers every test source parses, built once for the model tests
# and once for the widget tests and reused by every test target. The
# libraries compile without (GCC 12 then reports its false array-bounds
# warnings from inside std::string), and so does the header check.
# Qt Test's headers stay out: each program defines its own build folder for them.
# GCC only; clang (the fuzz build) compiles without.
set(BREV_PCH_STD
  <algorithm> <array> <atomic> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <filesystem> <functional> <map> <memory> <mutex> <optional> <set> <string> <string_view>
  <thread> <unordered_map> <utility> <vector>)
set(BREV_PCH_QT_CORE <QObject> <QPointer> <QString> <QStringList> <QTimer>)
set(BREV_PCH_QT_WIDGETS
  <QAction> <QApplication> <QColor> <QComboBox> <QDialog> <QHBoxLayout> <QLabel> <QMenu>
  <QMouseEvent> <QPainter> <QPushButton> <QVBoxLayout> <QWidget>)
set(BREV_PCH_TEST <gtest/gtest.h> <gmock/gmock.h>)

set(BREV_PCH OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT BREV_FUZZ)
  set(BREV_PCH ON)
endif()

# Test code is compiled lighter than the program: -O1 keeps the tests' own
# loops quick, line tables keep their backtraces; the code under test is the
# libraries', built as the program is.
set(BREV_TEST_COMPILE_OPTIONS)
if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release)$")
  set(BREV_TEST_COMPILE_OPTIONS -O1 -g1)
endif()

# brev_pch_donor(<name> <options> LIBS ... HEADERS ...)
function(brev_pch_donor name)
  cmake_parse_arguments(ARG "" "" "OPTIONS;LIBS;HEADERS" ${ARGN})
  set(_src ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  if(NOT EXISTS ${_src})
    file(WRITE ${_src} "// The precompiled header's own source.\n")
  endif()
  add_library(${name} OBJECT ${_src})
  # -pthread as the test programs have it from the libraries' packages.
  target_compile_options(${name} PRIVATE ${BREV_WARNINGS} ${ARG_OPTIONS} -pthread)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

if(BREV_PCH)
  if(BREV_BUILD_TESTS)
    find_package(GTest REQUIRED)
    # No Qt in the model tests' header: its keyword macros (slots, signals,
    # emit) would reach sources that never include Qt.
    brev_pch_donor(brev_pch_test OPTIONS ${BREV_TEST_COMPILE_OPTIONS} LIBS GTest::gtest GTest::gmock
                   HEADERS ${BREV_PCH_TEST} ${BREV_PCH_STD})
    brev_pch_donor(brev_pch_test_ui OPTIONS ${BREV_TEST_COMPILE_OPTIONS}
                   LIBS GTest::gtest GTest::gmock Qt6::Widgets
                   HEADERS ${BREV_PCH_TEST} ${BREV_PCH_STD} ${BREV_PCH_QT_CORE} ${BREV_PCH_QT_WIDGETS})
  endif()
endif()

# brev_use_pch(<target> <donor>)
function(brev_use_pch target donor)
  if(BREV_PCH)
    target_precompile_headers(${target} REUSE_FROM ${donor})
  endif()
endfunction()
