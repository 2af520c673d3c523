# The screen test's program and the second program of the two-program tests.
handset_module(wmdemo
  KIND PROGRAM
  HANDSET_NAME "WmDemo.exe"
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/wmdemo.cpp)

handset_module(wmpeer
  KIND PROGRAM
  HANDSET_NAME "WmPeer.exe"
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/wmpeer.cpp)

# Pixel-for-pixel screenshots against references/, two programs on one device,
# and the launcher headless with a key script.
handset_test(wmdemo_screen_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/screen_test.cpp
  LABELS unit)
target_compile_definitions(wmdemo_screen_test PRIVATE
  WMDEMO_REFERENCES="${CMAKE_CURRENT_LIST_DIR}/references"
  WMDEMO_OUTPUT="${CMAKE_CURRENT_BINARY_DIR}")
add_dependencies(wmdemo_screen_test wmdemo)

handset_test(wmdemo_programs_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/programs_test.cpp
  LABELS unit tsan)
add_dependencies(wmdemo_programs_test wmpeer)
target_compile_definitions(wmdemo_screen_test PRIVATE WMDEMO_PROGRAM="$<TARGET_FILE:wmdemo>")
target_compile_definitions(wmdemo_programs_test PRIVATE WMPEER_PROGRAM="$<TARGET_FILE:wmpeer>")
