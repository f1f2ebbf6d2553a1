# Language level, warnings and sanitizers for every target of the project.

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

find_program(OV_CCACHE ccache)
if(OV_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${OV_CCACHE})
endif()

add_compile_definitions(QT_DISABLE_DEPRECATED_BEFORE=0x050F00)
add_compile_options(-Wall -Wextra)
if(OV_WARNINGS_AS_ERRORS)
    add_compile_options(-Werror)
endif()

if(OV_SANITIZE)
    add_compile_options(-fsanitize=${OV_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${OV_SANITIZE})
    if(OV_SANITIZE MATCHES "undefined")
        add_compile_options(-fsanitize=float-cast-overflow)
    endif()
endif()

# The fuzz build instruments every library for coverage; the harnesses link libFuzzer itself. Shared
# libraries linked with --no-undefined cannot take that instrumentation, whose symbols come from the
# harness, so the fuzz build makes static libraries (see OvLibrary.cmake).
if(OV_BUILD_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "The fuzz build needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
