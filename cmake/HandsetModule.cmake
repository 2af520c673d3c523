# Declaring the system's modules and their tests.
#
# handset_module(<target>
#   KIND PROGRAM|LIBRARY|PLUGIN
#   HANDSET_NAME <name on the handset: Camdeck.exe, Pixread.dll>
#   [RESOURCES <resource script>]          # compiled into the module by handset_rc
#   [RESOURCE_DEPENDS <files or targets>]  # build outputs the script reads
#   [EXPORTS <export list>]                # LIBRARY and PLUGIN: what stays visible
#   [CLASSES]                              # carries its own foundation and class library
#   [UNLISTED]                             # left out of LoadLibraryW's name table
#   SOURCES <files...>
#   [LINK <libraries...>])
#
# handset_test(<target>
#   SOURCES <files...>
#   [LINK <libraries...>] [LABELS <labels...>]   # label "unit" unless told
#   [HANDSET_NAME <name>]                  # default <target>.exe
#   [RESOURCES <script>] [RESOURCE_DEPENDS <...>] [CLASSES])
#   A GoogleTest executable registered with ctest; it is a module like a
#   program (its own resources, module object and TRY slot), but starts in
#   GoogleTest's main instead of WinMain.
#
# Host file names: a program is its handset name in lower case without the
# extension (camdeck); a library is lib + that + .so (libpixread.so). All land
# in the build's bin folder, with bin/handset-modules.table, the name table
# that LoadLibraryW reads (handset name, kind, host file).
#
# Every module is compiled with hidden visibility and linked with a version
# script, so its dynamic symbol table holds exactly its export list, and a test
# "<target>.exports" checks that with nm. An executable exports nothing (its
# operator new stays its own). An export is marked HANDSET_EXPORT in its
# declaration and named in the export list, one per line ('#' starts a comment):
#   Camera_Init                       a C name
#   CDecoderBase2::GetFileType(int)   a C++ name as `nm -C` shows it
#   vtable for CDecoderBase2          likewise
#   CDecoderBase2::*                  a pattern (* ?; no blanks)
#
# Resource scripts: docs/ARCHITECTURE.md, "Resource scripts". #include finds
# files beside the including file, then from the top of the source tree, in
# platform/include, and in the module's and the top build folders (build
# outputs). Headers (.h) shared with code contribute their #define lines only.
#
# Modules with CLASSES link the static libraries foundation and classlib;
# executables with CLASSES also foundation_new (the global operator new/delete).

set(HANDSET_MODULE_DIR ${CMAKE_CURRENT_LIST_DIR}/../platform/module)
get_filename_component(HANDSET_MODULE_DIR ${HANDSET_MODULE_DIR} ABSOLUTE)

# The resource compiler's output (resources and the module's descriptor) and
# the start-up code of the module's kind.
function(_handset_module_sources target kind handset_name script resource_depends)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_module.cpp)
  set(args --kind ${kind} --name ${handset_name} --output ${generated}
      -I ${CMAKE_SOURCE_DIR} -I ${CMAKE_SOURCE_DIR}/platform/include
      -I ${CMAKE_CURRENT_BINARY_DIR} -I ${CMAKE_BINARY_DIR})
  set(depends handset_rc)
  set(depfile "")
  if(script)
    # The script's includes and data files reach the build through the depfile.
    get_filename_component(script ${script} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND args --script ${script} --depfile ${generated}.d)
    list(APPEND depends ${script})
    set(depfile DEPFILE ${generated}.d)
  endif()
  add_custom_command(OUTPUT ${generated}
    COMMAND handset_rc ${args}
    DEPENDS ${depends} ${resource_depends}
    ${depfile}
    COMMENT "Compiling the resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${generated})
  if(kind STREQUAL "library" OR kind STREQUAL "plugin")
    target_sources(${target} PRIVATE ${HANDSET_MODULE_DIR}/startup/library_startup.cpp)
  else()
    target_sources(${target} PRIVATE ${HANDSET_MODULE_DIR}/startup/program_startup.cpp)
  endif()
  if(kind STREQUAL "program")
    target_sources(${target} PRIVATE ${HANDSET_MODULE_DIR}/startup/program_main.cpp)
  endif()
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    HANDSET_NAME "${handset_name}")
endfunction()

# The version script that keeps all but the export list out of the dynamic
# symbol table, and the test that checks the table against the list.
function(_handset_module_exports target kind exports)
  set(c_names "")
  set(cxx_names "")
  if(exports)
    get_filename_component(exports ${exports} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${exports})
    file(STRINGS ${exports} lines)
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "#.*$" "" line "${line}")
      string(STRIP "${line}" line)
      if(line STREQUAL "")
        continue()
      endif()
      if(line MATCHES "^[A-Za-z_][A-Za-z0-9_*?]*$")
        string(APPEND c_names "    ${line};\n")
      elseif(line MATCHES "[*?]")
        string(APPEND cxx_names "      ${line};\n")
      else()
        string(APPEND cxx_names "      \"${line}\";\n")
      endif()
    endforeach()
  endif()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.version)
  set(text "{\n")
  if(c_names OR cxx_names)
    string(APPEND text "  global:\n${c_names}")
    if(cxx_names)
      string(APPEND text "    extern \"C++\" {\n${cxx_names}    };\n")
    endif()
  endif()
  string(APPEND text "  local: *;\n};\n")
  file(CONFIGURE OUTPUT ${script} CONTENT "${text}" @ONLY)
  target_link_options(${target} PRIVATE "LINKER:--version-script=${script}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
  add_test(NAME ${target}.exports
    COMMAND ${CMAKE_COMMAND} -DMODULE=$<TARGET_FILE:${target}> -DKIND=${kind} -DEXPORTS=${exports}
            -DNM=${CMAKE_NM} -P ${HANDSET_MODULE_DIR}/check_exports.cmake)
  set_tests_properties(${target}.exports PROPERTIES LABELS unit)
endfunction()

function(handset_module target)
  cmake_parse_arguments(M "CLASSES;UNLISTED" "KIND;HANDSET_NAME;RESOURCES;EXPORTS"
                        "SOURCES;LINK;RESOURCE_DEPENDS" ${ARGN})
  if(NOT M_KIND OR NOT M_HANDSET_NAME)
    message(FATAL_ERROR "handset_module(${target}): KIND and HANDSET_NAME are required")
  endif()
  if(M_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "handset_module(${target}): unknown arguments ${M_UNPARSED_ARGUMENTS}")
  endif()
  string(TOLOWER "${M_HANDSET_NAME}" lower_name)
  get_filename_component(base_name ${lower_name} NAME_WLE)
  get_filename_component(extension ${lower_name} LAST_EXT)
  if(M_KIND STREQUAL "PROGRAM")
    if(NOT extension STREQUAL ".exe" OR M_EXPORTS)
      message(FATAL_ERROR "handset_module(${target}): a program is named *.exe and exports nothing")
    endif()
    add_executable(${target} ${M_SOURCES})
    set(kind program)
  elseif(M_KIND STREQUAL "LIBRARY" OR M_KIND STREQUAL "PLUGIN")
    if(NOT extension STREQUAL ".dll")
      message(FATAL_ERROR "handset_module(${target}): a library is named *.dll")
    endif()
    add_library(${target} SHARED ${M_SOURCES})
    string(TOLOWER ${M_KIND} kind)
  else()
    message(FATAL_ERROR "handset_module(${target}): unknown KIND ${M_KIND}")
  endif()
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${base_name} HANDSET_KIND "${M_KIND}")
  _handset_module_sources(${target} ${kind} "${M_HANDSET_NAME}" "${M_RESOURCES}" "${M_RESOURCE_DEPENDS}")
  _handset_module_exports(${target} ${kind} "${M_EXPORTS}")
  target_link_libraries(${target} PRIVATE handset ${M_LINK})
  if(M_CLASSES)
    target_link_libraries(${target} PRIVATE foundation classlib)
    if(kind STREQUAL "program")
      target_link_libraries(${target} PRIVATE foundation_new)
    endif()
  endif()

  get_property(names GLOBAL PROPERTY HANDSET_MODULE_NAMES)
  if(lower_name IN_LIST names)
    message(FATAL_ERROR "handset_module(${target}): another module is already named ${M_HANDSET_NAME}")
  endif()
  set_property(GLOBAL APPEND PROPERTY HANDSET_MODULE_NAMES ${lower_name})
  set_property(GLOBAL APPEND PROPERTY HANDSET_MODULES ${target})
  if(NOT M_UNLISTED)
    set_property(GLOBAL APPEND PROPERTY HANDSET_NAME_TABLE
                 "${M_HANDSET_NAME}\t${kind}\t$<TARGET_FILE_NAME:${target}>")
  endif()
endfunction()

function(handset_test target)
  cmake_parse_arguments(T "CLASSES" "HANDSET_NAME;RESOURCES" "SOURCES;LINK;LABELS;RESOURCE_DEPENDS" ${ARGN})
  if(T_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "handset_test(${target}): unknown arguments ${T_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT T_HANDSET_NAME)
    set(T_HANDSET_NAME "${target}.exe")
  endif()
  add_executable(${target} ${T_SOURCES})
  _handset_module_sources(${target} test "${T_HANDSET_NAME}" "${T_RESOURCES}" "${T_RESOURCE_DEPENDS}")
  _handset_module_exports(${target} test "")
  target_link_libraries(${target} PRIVATE handset GTest::gtest GTest::gtest_main GTest::gmock ${T_LINK})
  if(T_CLASSES)
    target_link_libraries(${target} PRIVATE foundation classlib foundation_new)
  endif()
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 300)
  # A list of labels does not survive the discovery's PROPERTIES, so a
  # script that ctest runs after the discovery sets them.
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
  file(WRITE ${script}
    "if(${target}_TESTS)\n  set_tests_properties(\${${target}_TESTS} PROPERTIES LABELS \"${T_LABELS}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# The name table, written once every directory has declared its modules.
function(_handset_write_name_table)
  get_property(rows GLOBAL PROPERTY HANDSET_NAME_TABLE)
  set(text "# handset name, kind, host file: written by the build from the module declarations\n")
  foreach(row IN LISTS rows)
    string(APPEND text "${row}\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/handset-modules.table CONTENT "${text}")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _handset_write_name_table)
