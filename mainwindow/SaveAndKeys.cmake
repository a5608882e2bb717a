# The window's rules that need no window: the save documents and file names, and the key
# table. Included by this folder's CMakeLists.txt.
find_package(Qt6 REQUIRED COMPONENTS Core)

add_library(kivo_window_rules STATIC
  ${CMAKE_CURRENT_LIST_DIR}/SaveDocument.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SavePath.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KeyCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/VirtualKeys.cpp)
target_include_directories(kivo_window_rules PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# Only Qt's key and modifier codes are used.
target_link_libraries(kivo_window_rules PUBLIC Qt6::Core)

# The save dialog's seams belong to the window.
target_sources(kivo_mainwindow PRIVATE ${CMAKE_CURRENT_LIST_DIR}/SaveDialog.cpp)

if(KIVO_BUILD_TESTS)
  add_executable(kivo_window_rules_tests
    ${CMAKE_CURRENT_LIST_DIR}/tests/SaveDocumentTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/SavePathTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/KeyCommandsTest.cpp)
  target_link_libraries(kivo_window_rules_tests PRIVATE kivo_window_rules GTest::gtest_main)
  gtest_discover_tests(kivo_window_rules_tests)
endif()
