# Helpers for the test programs under tests/.
find_package(GTest REQUIRED)
include(GoogleTest)
find_package(Qt5 REQUIRED COMPONENTS Test)

# Sanitizer reports end the run with a failure.
set(QV_TEST_ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1:strict_string_checks=1"
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
    "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "QT_QPA_PLATFORM=offscreen")

# Every test program runs in a home of its own, through this launcher: HOME and the XDG folders of a fresh temporary
# folder, for the program and whatever it starts, so a test run leaves the files of the user who runs it as they were.
set(QV_TEST_LAUNCHER ${CMAKE_SOURCE_DIR}/tests/support/own-home.sh)

# Seconds after which a test is ended and counted as failed: one that hangs must not hold up the run for good.
set(QV_TEST_TIMEOUT 1500)

# qv_add_gtest(<name> SOURCES <files...> LIBRARIES <targets...>)
# Builds a GoogleTest program and registers each of its tests with CTest.
function(qv_add_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    # The test environment goes on the launcher's command line: test discovery reads PROPERTIES as name and value
    # pairs and would take every entry of the environment list after the first for a property of its own.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${QV_TEST_LAUNCHER};env;${QV_TEST_ENVIRONMENT}")
    # Listing the tests of a big program takes seconds on a busy machine; a slow listing must not fail the run. A
    # test that hangs is still ended by its own time-out.
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 300
        PROPERTIES TIMEOUT ${QV_TEST_TIMEOUT})
endfunction()

# qv_add_qtest(<name> SOURCES <files...> LIBRARIES <targets...>)
# Builds a QtTest program (widgets, dialogs) that runs on the offscreen platform.
function(qv_add_qtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} Qt5::Test Qt5::Widgets)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${QV_TEST_ENVIRONMENT}" TIMEOUT ${QV_TEST_TIMEOUT})
endfunction()
