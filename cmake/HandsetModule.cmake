# Declaring the system's modules and their tests.
#
# handset_module(<target>
#   KIND PROGRAM|LIBRARY|PLUGIN
#   HANDSET_NAME <name on the handset, e.g. Camdeck.exe or Pixread.dll>
#   [RESOURCES <resource script>]
#   [EXPORTS <export list>]
#   [CLASSES]                 # carries its own foundation and class library
#   SOURCES <files...>
#   [LINK <libraries...>])
#
# Every module is built with hidden visibility, so only what its export list
# names is visible; a module with CLASSES links its own copy of the foundation
# and the class library.
function(handset_module target)
  cmake_parse_arguments(M "CLASSES" "KIND;HANDSET_NAME;RESOURCES;EXPORTS" "SOURCES;LINK" ${ARGN})
  if(NOT M_KIND OR NOT M_HANDSET_NAME)
    message(FATAL_ERROR "handset_module(${target}): KIND and HANDSET_NAME are required")
  endif()
  if(M_KIND STREQUAL "PROGRAM")
    add_executable(${target} ${M_SOURCES})
  elseif(M_KIND STREQUAL "LIBRARY" OR M_KIND STREQUAL "PLUGIN")
    add_library(${target} SHARED ${M_SOURCES})
  else()
    message(FATAL_ERROR "handset_module(${target}): unknown KIND ${M_KIND}")
  endif()
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    HANDSET_NAME "${M_HANDSET_NAME}"
    HANDSET_KIND "${M_KIND}")
  target_link_libraries(${target} PRIVATE handset ${M_LINK})
  set_property(GLOBAL APPEND PROPERTY HANDSET_MODULES ${target})
endfunction()

# handset_test(<target> SOURCES <files...> [LINK <libraries...>] [LABELS <labels...>])
# A GoogleTest executable registered with ctest; label "unit" unless told.
function(handset_test target)
  cmake_parse_arguments(T "" "" "SOURCES;LINK;LABELS" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE handset GTest::gtest GTest::gtest_main GTest::gmock ${T_LINK})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS "${T_LABELS}" TIMEOUT 300)
endfunction()
