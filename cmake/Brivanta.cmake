# Shared build helpers. Every folder owns its CMakeLists.txt and calls these.

set(BRIVANTA_MODULES "" CACHE INTERNAL "")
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

# brivanta_module(NAME <name> [TOOL] [DEPS ...]): a static library brivanta_<name> from every .cpp under
# the calling folder. Includes are written from the repository root ("engine/core/Node.h"). TOOL marks a
# developer's library (checkers, generators): brivanta-tool links it, libbrivanta and the game do not.
function(brivanta_module)
  cmake_parse_arguments(M "TOOL" "NAME" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(target brivanta_${M_NAME})
  if(srcs)
    add_library(${target} STATIC ${srcs})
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

# brivanta_test(NAME <name> [DEPS ...]): one GoogleTest binary test_<name> from every .cpp of the calling
# folder, registered with CTest as one test.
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
  if(TARGET assets)
    add_dependencies(${target} assets)
  endif()
  add_test(NAME ${T_NAME} COMMAND ${target})
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${BRIVANTA_TEST_ENV}" TIMEOUT 600)
endfunction()

# The fuzz configuration (clang): every library is built with coverage feedback and the sanitizers, so
# libFuzzer sees the code its targets drive and not only their own files. The targets link libFuzzer.
if(BRIVANTA_FUZZ)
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
