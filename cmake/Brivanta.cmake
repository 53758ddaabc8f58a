# Shared build helpers. Every folder owns its CMakeLists.txt and calls these.

set(BRIVANTA_MODULES "" CACHE INTERNAL "")
set(BRIVANTA_BACKEND_MODULES "" CACHE INTERNAL "")
set(BRIVANTA_TOOL_MODULES "" CACHE INTERNAL "")

function(brivanta_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wno-unused-parameter)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # rapidjson's member iterators trip clang's C++20 reversed-operator check inside its own headers.
    target_compile_options(${target} PRIVATE -Wno-ambiguous-reversed-operator)
  endif()
  if(BRIVANTA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# brivanta_module(NAME <name> [TOOL|BACKEND] [DEPS ...]): a static library brivanta_<name> from every .cpp
# under the calling folder. Includes are written from the repository root ("engine/core/Node.h"). TOOL
# marks a developer's library (checkers, generators): brivanta-tool links it, libbrivanta and the game do
# not. BACKEND marks the SDL backend: the programs link it, libbrivanta does not.
function(brivanta_module)
  cmake_parse_arguments(M "TOOL;BACKEND" "NAME" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(target brivanta_${M_NAME})
  if(srcs)
    add_library(${target} STATIC ${srcs})
    if(BRIVANTA_UNITY_LIBS)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${M_DEPS})
    brivanta_warnings(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${M_DEPS})
  endif()
  if(M_TOOL)
    set(BRIVANTA_TOOL_MODULES ${BRIVANTA_TOOL_MODULES} ${target} CACHE INTERNAL "")
  elseif(M_BACKEND)
    set(BRIVANTA_BACKEND_MODULES ${BRIVANTA_BACKEND_MODULES} ${target} CACHE INTERNAL "")
  else()
    set(BRIVANTA_MODULES ${BRIVANTA_MODULES} ${target} CACHE INTERNAL "")
  endif()
endfunction()

# Environment every test runs in: no display, no sound card, the built package directory.
set(BRIVANTA_TEST_ENV
  "SDL_VIDEODRIVER=dummy"
  "SDL_AUDIODRIVER=dummy"
  "BRIVANTA_ASSETS=${BRIVANTA_PACKAGE_DIR}"
  "BRIVANTA_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
if(BRIVANTA_SANITIZE)
  # Leaks inside third-party libraries are listed, with reasons, in the suppressions file.
  list(APPEND BRIVANTA_TEST_ENV
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tools/sanitizers/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
endif()

if(BRIVANTA_TSAN)
  # Reports go to files named after each process (the servers the tests start included), which the TSAN
  # pass of ./check prints; races inside uninstrumented libraries are listed, with reasons, in tsan.supp.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/tsan-reports)
  list(APPEND BRIVANTA_TEST_ENV
    "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tools/sanitizers/tsan.supp:second_deadlock_stack=1:log_path=${CMAKE_BINARY_DIR}/tsan-reports/report")
endif()

# The programs' share of the libraries: everything libbrivanta has, and the SDL backend.
function(brivanta_link_program target)
  target_link_libraries(${target} PRIVATE ${BRIVANTA_MODULES} ${BRIVANTA_BACKEND_MODULES})
endfunction()

# Every target that target links, directly or not (imported and plain names included).
function(brivanta_link_closure target out)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    if(TARGET ${t})
      get_target_property(type ${t} TYPE)
      set(deps "")
      get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
      if(iface)
        list(APPEND deps ${iface})
      endif()
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(direct ${t} LINK_LIBRARIES)
        if(direct)
          list(APPEND deps ${direct})
        endif()
      endif()
      foreach(d ${deps})
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" d "${d}")
        list(APPEND todo ${d})
      endforeach()
    endif()
  endwhile()
  list(REMOVE_ITEM seen ${target})
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The headers (as written in #include "...") that some source of the default build includes before
# anything else, directory dir and below. Sources of targets with a precompiled header (which comes
# first) or a unity build (where sources follow each other) do not count, nor targets left out of all.
function(brivanta_headers_built_first dir out)
  set(found "")
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(pch ${t} PRECOMPILE_HEADERS)
    get_target_property(pch_from ${t} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(unity ${t} UNITY_BUILD)
    get_target_property(skipped ${t} EXCLUDE_FROM_ALL)
    if(pch OR pch_from OR unity OR skipped)
      continue()
    endif()
    get_target_property(srcs ${t} SOURCES)
    get_target_property(src_dir ${t} SOURCE_DIR)
    foreach(src ${srcs})
      if(NOT src MATCHES "\\.cpp$" OR src MATCHES "\\$<")
        continue()
      endif()
      if(NOT IS_ABSOLUTE ${src})
        set(src ${src_dir}/${src})
      endif()
      file(STRINGS ${src} directive REGEX "^[ \t]*#" LIMIT_COUNT 1)
      if(directive MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
        list(APPEND found ${CMAKE_MATCH_1})
      endif()
    endforeach()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    brivanta_headers_built_first(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The layering checks: libbrivanta links no SDL (checked here, when configuring), every include arrow
# of the tree points down (a test), and every header compiles on its own (brivanta_headers, in all).
function(brivanta_layering_checks)
  brivanta_link_closure(libbrivanta closure)
  foreach(lib ${closure})
    if(lib MATCHES "SDL|engine_sdl")
      message(FATAL_ERROR "libbrivanta links ${lib}: only the programs may link the SDL backend")
    endif()
  endforeach()

  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME include_layers COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/check_layers.py
    ${PROJECT_SOURCE_DIR})
  add_test(NAME include_layers_self_test COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/check_layers.py
    --self-test)

  # Every header of our own folders is compiled on its own: a header that leans on what its includer
  # happened to include first fails to build. A source file whose first directive includes a header
  # ("Board.cpp" starting with #include "rules/Board.h") already does that for it; every other header
  # gets an object of its own here. Not in the sanitizer build, which would only repeat it.
  if(BRIVANTA_SANITIZE)
    return()
  endif()
  brivanta_headers_built_first(${PROJECT_SOURCE_DIR} covered)
  set(stubs "")
  foreach(dir engine foundation account questions rules online achievements audio analytics host
      screens platform app tools tests)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${dir}/*.h)
    foreach(h ${headers})
      if(h IN_LIST covered)
        continue()
      endif()
      string(MAKE_C_IDENTIFIER ${h} stem)
      set(stub ${CMAKE_BINARY_DIR}/header_check/${stem}.cpp)
      set(content "#include \"${h}\"\n")
      if(EXISTS ${stub})
        file(READ ${stub} old)
      else()
        set(old "")
      endif()
      if(NOT old STREQUAL content)
        file(WRITE ${stub} "${content}")
      endif()
      list(APPEND stubs ${stub})
    endforeach()
  endforeach()
  add_library(brivanta_headers OBJECT ${stubs})
  target_link_libraries(brivanta_headers PRIVATE ${BRIVANTA_MODULES} ${BRIVANTA_BACKEND_MODULES}
    ${BRIVANTA_TOOL_MODULES} GTest::gtest GTest::gmock)
  if(TARGET brivanta_audio_build)
    target_link_libraries(brivanta_headers PRIVATE brivanta_audio_build)
  endif()
  if(TARGET brivanta_server)
    target_link_libraries(brivanta_headers PRIVATE brivanta_server)
  endif()
  target_include_directories(brivanta_headers PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  # Test helpers that start the programs name them through these.
  target_compile_definitions(brivanta_headers PRIVATE BRIVANTA_SERVER_BIN="brivanta-server" BRIVANTA_TOOL_BIN="brivanta-tool")
  brivanta_warnings(brivanta_headers)
endfunction()

# GoogleTest, gmock and the standard headers the tests use, compiled once per build tree and shared by
# every test binary (parsing them was about a third of each test file's compile time).
set(BRIVANTA_TEST_PCH_SOURCE ${CMAKE_BINARY_DIR}/test_pch/TestPch.cpp)
if(NOT EXISTS ${BRIVANTA_TEST_PCH_SOURCE})
  file(WRITE ${BRIVANTA_TEST_PCH_SOURCE} "// Only carries the tests' precompiled header.\n")
endif()
add_library(brivanta_test_pch OBJECT ${BRIVANTA_TEST_PCH_SOURCE})
target_link_libraries(brivanta_test_pch PRIVATE GTest::gtest GTest::gmock)
target_precompile_headers(brivanta_test_pch PRIVATE
  <gtest/gtest.h> <gmock/gmock.h> <chrono> <filesystem> <fstream> <functional> <map> <memory> <sstream>
  <string> <vector>)
brivanta_warnings(brivanta_test_pch)
# The tests' own code is built unoptimised in RelWithDebInfo: the libraries under test keep -O2, and the
# assertion macros' expansions were over half of each test folder's compile time at -O1 (the suite runs
# about as fast). The shared header must match it.
set(BRIVANTA_TEST_OPT $<$<CONFIG:RelWithDebInfo>:-O0>)
# GCC takes a precompiled header only under the same macros, and SDL_mixer's pkg-config flags (which
# most tests get through the engine) define feature macros: every test and the header get them, which
# changes nothing in C++, where g++ implies _GNU_SOURCE.
set(BRIVANTA_TEST_OPT ${BRIVANTA_TEST_OPT} ${SDL2_MIXER_CFLAGS_OTHER})
target_compile_options(brivanta_test_pch PRIVATE ${BRIVANTA_TEST_OPT})

# brivanta_test(NAME <name> [DEPS ...]): one GoogleTest binary test_<name> from every .cpp of the calling
# folder, registered with CTest as one test. It reuses the shared test header (brivanta_test_pch); a
# target given other code-generation options afterwards (-O2, say) should set DISABLE_PRECOMPILE_HEADERS,
# else GCC warns that the header does not fit and parses it as text.
function(brivanta_test)
  cmake_parse_arguments(T "" "NAME" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set(target test_${T_NAME})
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  brivanta_warnings(${target})
  target_compile_options(${target} PRIVATE ${BRIVANTA_TEST_OPT})
  target_precompile_headers(${target} REUSE_FROM brivanta_test_pch)
  # All the folder's files are compiled as one unity source, which parses the shared header, gmock's
  # templates and our headers once per folder instead of once per file. So the files of one folder share
  # one scope: a helper that is static or in an anonymous namespace must not reuse the name of another
  # file's helper (share it through a header of the folder instead), and a file must not leave a
  # using-directive or macro behind that another file would trip on. One batch per folder, so a clash
  # shows as soon as the file is added, whatever the other files are called. BRIVANTA_UNITY_TESTS=OFF
  # compiles the files one by one.
  # GCC takes the files included into the unity source for headers and warns about their anonymous
  # namespaces (subobject-linkage), which is only a fault in a real header (the header check sees those).
  if(BRIVANTA_UNITY_TESTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    target_compile_options(${target} PRIVATE "$<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>")
  endif()
  # A header that does not fit this target's options is a missed speed-up, not a fault. GCC 12 checks the
  # libstdc++ code of a precompiled header as if it were ours, and its object-size checks misfire there on
  # std::string's copies (known false positives that the system-header rule hides without the header);
  # the tests' sanitizer run checks their memory accesses for real.
  target_compile_options(${target} PRIVATE -Wno-error=invalid-pch
    "$<$<CXX_COMPILER_ID:GNU>:-Wno-array-bounds;-Wno-stringop-overread;-Wno-stringop-overflow;-Wno-restrict>")
  if(TARGET assets AND NOT BRIVANTA_TSAN)
    add_dependencies(${target} assets)
  endif()
  add_test(NAME ${T_NAME} COMMAND ${target})
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${BRIVANTA_TEST_ENV}" TIMEOUT 600)
endfunction()

# The fuzz configuration (clang): every library is built with coverage feedback and the sanitizers, so
# libFuzzer sees the code its targets drive and not only their own files. The targets link libFuzzer.
# -O1, as in libFuzzer's own examples: it compiles about a sixth faster than -O2.
if(BRIVANTA_FUZZ)
  add_compile_options(-O1)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/tests/fuzz/sanitizer-ignore.txt)
  add_link_options(-fsanitize=address,undefined)
endif()

# brivanta_link_screens(<target>): links every screen library whole, so that the screens' static
# registrations (SceneRegistration, ShotRegistration) run although nothing else names their objects.
function(brivanta_link_screens target)
  foreach(m ${BRIVANTA_MODULES})
    if(m MATCHES "^brivanta_screens_" AND TARGET ${m})
      get_target_property(type ${m} TYPE)
      if(type STREQUAL "STATIC_LIBRARY")
        target_link_libraries(${target} PRIVATE ${m})
        target_link_options(${target} PRIVATE "LINKER:--whole-archive,$<TARGET_FILE:${m}>,--no-whole-archive")
      endif()
    endif()
  endforeach()
endfunction()
