# Build modes that instrument the whole tree (chosen by the options in the top-level file):
#
#   PALVANE_SANITIZE  AddressSanitizer and UndefinedBehaviorSanitizer in every target, with the
#                     run-time defaults of SanitizerDefaults.cpp linked into every executable,
#                     so that ctest, the test discovery at build time and a program started by
#                     hand all run with the same options and suppressions.
#   PALVANE_FUZZ      clang's coverage instrumentation for libFuzzer, with the same sanitizers,
#                     so that the fuzz targets of tests/fuzz see into the libraries they call.
if(PALVANE_SANITIZE AND PALVANE_FUZZ)
  message(FATAL_ERROR "PALVANE_SANITIZE and PALVANE_FUZZ are separate builds: choose one")
endif()

set(palvane_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined
                       -fno-omit-frame-pointer)

# GCC's flow-based warnings (-Wstringop-overflow, -Warray-bounds) misfire on instrumented code,
# and clang warns of things GCC does not: these builds warn without failing, and the plain
# build stays the one that must be free of warnings.
if(PALVANE_SANITIZE OR PALVANE_FUZZ)
  add_compile_options(-Wno-error)
endif()

if(PALVANE_SANITIZE)
  add_compile_options(${palvane_sanitizers})
  add_link_options(${palvane_sanitizers})
  # Compiled now rather than as a target: a link option can name a file but cannot make every
  # executable depend on a target. A change of the source reconfigures.
  set(defaults_source ${CMAKE_CURRENT_LIST_DIR}/SanitizerDefaults.cpp)
  set(defaults_object ${CMAKE_BINARY_DIR}/SanitizerDefaults.o)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${defaults_source})
  execute_process(
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -O1 -c ${defaults_source} -o ${defaults_object}
            "-DPALVANE_LSAN_SUPPRESSIONS=\"${CMAKE_CURRENT_LIST_DIR}/lsan.supp\""
    RESULT_VARIABLE defaults_result)
  if(NOT defaults_result EQUAL 0)
    message(FATAL_ERROR "Cannot compile ${defaults_source} for the sanitizer build")
  endif()
  add_link_options(${defaults_object})
endif()

if(PALVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "PALVANE_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link ${palvane_sanitizers})
  add_link_options(${palvane_sanitizers})
endif()
