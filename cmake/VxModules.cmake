# Helpers shared by the folders' CMakeLists.

# A loadable module of the program folder: a shared library named NAME.so
# (no "lib" prefix), exporting only what it marks as visible.
function(vx_add_module name)
  add_library(${name} MODULE ${ARGN})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX ".so"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  # Each module keeps its own copy of the static platform and shared code.
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
endfunction()

# One GoogleTest executable registered with ctest under the given labels.
#   vx_add_gtest(NAME name LABELS unit SOURCES a.cpp LIBS vx_shared [ENV K=V ...])
function(vx_add_gtest)
  cmake_parse_arguments(T "" "NAME" "LABELS;SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  # Tests include by path from the source root ("tests/support/temp_dir.h").
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  # A test that waits on a window it failed to close must not hold CI for long.
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}" TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VX_BIN_DIR=${VX_BIN_DIR};VX_SOURCE_DIR=${CMAKE_SOURCE_DIR};${T_ENV}")
endfunction()

# Registers a database test executable made by vx_add_gtest (label db, run on
# SQLite) twice more with the label server: once on PostgreSQL and once on
# MariaDB (VX_TEST_ENGINE; the servers come from scripts/test-servers).
#   vx_add_server_variants(name [PART suffix filter ...])
# A long executable runs in parts, each well within the time limit: each
# PART runs the tests its GoogleTest filter names as name_suffix_<engine>,
# and name_<engine> runs the others.
function(vx_add_server_variants name)
  cmake_parse_arguments(V "" "" "PART" ${ARGN})
  set(runs ${name} "")
  set(others "")
  set(parts ${V_PART})
  while(parts)
    list(POP_FRONT parts suffix filter)
    list(APPEND runs ${name}_${suffix} ${filter})
    string(APPEND others ":${filter}")
  endwhile()
  if(others)
    string(SUBSTRING "${others}" 1 -1 others)
    list(REMOVE_AT runs 1)
    list(INSERT runs 1 "-${others}")
  endif()
  foreach(engine postgresql mariadb)
    set(pending ${runs})
    while(pending)
      list(POP_FRONT pending test filter)
      set(args)
      if(filter)
        set(args "--gtest_filter=${filter}")
      endif()
      add_test(NAME ${test}_${engine} COMMAND ${name} ${args})
      set_tests_properties(${test}_${engine} PROPERTIES LABELS "server" TIMEOUT 300
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VX_BIN_DIR=${VX_BIN_DIR};VX_SOURCE_DIR=${CMAKE_SOURCE_DIR};VX_TEST_ENGINE=${engine}")
    endwhile()
  endforeach()
endfunction()
