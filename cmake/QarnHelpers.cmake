# qarn_area(NAME name [DEPS targets...] [SOURCES extra...])
#   Declares the static library qarn_<name> from every .cpp directly inside
#   the calling folder (sub-folders such as ui/ declare their own targets).
#   Public include root is src/, so code includes "foundation/strings.h".
function(qarn_area name)
  cmake_parse_arguments(A "" "" "DEPS;SOURCES;EXCLUDE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(ex ${A_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "/${ex}$")
  endforeach()
  add_library(qarn_${name} STATIC ${srcs} ${A_SOURCES})
  target_include_directories(qarn_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(qarn_${name} PUBLIC ${A_DEPS} Threads::Threads)
endfunction()

# qarn_test(NAME name DIR folder DEPS targets...)
#   One test executable tests_<name> from every *_test.cpp of the folder,
#   registered with CTest test by test.
function(qarn_test name)
  cmake_parse_arguments(A "" "LABEL" "DEPS;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  add_executable(tests_${name} ${srcs} ${A_SOURCES})
  target_include_directories(tests_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(tests_${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  set_target_properties(tests_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(tests_${name} PRIVATE
    QARN_TEST_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    QARN_BIN_DIR="${QARN_BIN_DIR}")
  set(props "")
  if(A_LABEL)
    set(props PROPERTIES LABELS ${A_LABEL})
  endif()
  gtest_discover_tests(tests_${name} DISCOVERY_MODE PRE_TEST ${props})
  if("tsan" IN_LIST A_LABEL)
    qarn_tsan_needs(tests_${name})
  endif()
endfunction()

# qarn_tsan_needs(targets...)
#   Names the executables that tests labelled "tsan" run. The
#   ThreadSanitizer pass builds only these (target qarn_tsan_tests), with
#   what they depend on, so the helpers and plug-ins a test starts or loads
#   must be among its executable's dependencies. A tsan test whose executable
#   is not named here fails as not found.
function(qarn_tsan_needs)
  set_property(GLOBAL APPEND PROPERTY QARN_TSAN_TARGETS ${ARGN})
endfunction()

# qarn_tsan_tests_target(): declares qarn_tsan_tests once all folders are read.
function(qarn_tsan_tests_target)
  get_property(needed GLOBAL PROPERTY QARN_TSAN_TARGETS)
  add_custom_target(qarn_tsan_tests)
  add_dependencies(qarn_tsan_tests ${needed})
endfunction()
