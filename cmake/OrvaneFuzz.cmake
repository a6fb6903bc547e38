# libFuzzer targets. Off by default; they need clang, and with ORVANE_FUZZ
# on every library is built with coverage for the fuzzer and with
# AddressSanitizer and UndefinedBehaviorSanitizer; the targets are in fuzz/:
#   cmake --preset fuzz && cmake --build --preset fuzz
# Without clang the option only warns, so the default build never depends
# on it.
option(ORVANE_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
set(ORVANE_FUZZING OFF)
if(ORVANE_FUZZ)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(ORVANE_FUZZING ON)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                        -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    # A report names function, file and line from the line tables alone;
    # full debug information made the heaviest sources a tenth slower to
    # compile.
    add_compile_options(-gline-tables-only)
  else()
    message(WARNING "ORVANE_FUZZ needs clang (CC=clang CXX=clang++); no fuzz targets are built")
  endif()
endif()

# orvane_add_fuzzer(<name> SOURCES ... [LIBS ...] [INCLUDES ...])
# A program that libFuzzer drives through LLVMFuzzerTestOneInput. INCLUDES
# are private header folders of the parser it drives.
function(orvane_add_fuzzer name)
  if(NOT ORVANE_FUZZING)
    return()
  endif()
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS})
  target_include_directories(${name} PRIVATE ${arg_INCLUDES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY ORVANE_FUZZERS ${name})
endfunction()
