# Compiler settings shared by every target of ours.

add_library(deskdancer_options INTERFACE)
if(MSVC)
  # Visual Studio's CMake support (not built on our machines).
  target_compile_options(deskdancer_options INTERFACE /W4 /permissive- /utf-8)
  if(DESKDANCER_WERROR)
    target_compile_options(deskdancer_options INTERFACE /WX)
  endif()
else()
  target_compile_options(deskdancer_options INTERFACE -Wall -Wextra -Wshadow -Wconversion
    -Wno-sign-conversion)
  if(DESKDANCER_WERROR)
    target_compile_options(deskdancer_options INTERFACE -Werror)
  endif()
endif()

if(DESKDANCER_SANITIZE)
  if(WIN32)
    message(FATAL_ERROR "Sanitizers are for the native build only")
  endif()
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  # -O1 with line tables only: reports still name the file and line, and the build
  # takes three fifths of the time it takes at -O2 with full debug information.
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
  add_link_options(-fsanitize=address,undefined)
endif()

if(WIN32)
  # Unicode APIs only, Vista as the oldest target: anything newer is loaded at run time.
  target_compile_definitions(deskdancer_options INTERFACE
    UNICODE _UNICODE _WIN32_WINNT=0x0600 WINVER=0x0600 NTDDI_VERSION=0x06000000
    NOMINMAX WIN32_LEAN_AND_MEAN)
endif()

if(MSVC)
  # A self-contained executable: the static runtime; ASLR and DEP are the linker's defaults.
  set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
  add_link_options(/SUBSYSTEM:WINDOWS,6.00)
elseif(WIN32)
  # A self-contained executable: static C and C++ runtimes, ASLR and DEP on,
  # subsystem version 6.0 so that Vista accepts it.
  add_link_options(-static -static-libgcc -static-libstdc++
    -Wl,--dynamicbase -Wl,--nxcompat
    -Wl,--major-subsystem-version,6 -Wl,--minor-subsystem-version,0
    -Wl,--major-os-version,6 -Wl,--minor-os-version,0)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    add_link_options(-Wl,--large-address-aware)
  else()
    # Sections laid out in the file as in memory: Wine then maps them from the file,
    # shared and clean, instead of copying them into private memory (0.9 MB). The
    # 32-bit release keeps the smaller file its 1 MiB limit wants.
    add_link_options(-Wl,--high-entropy-va -Wl,--file-alignment,4096)
  endif()
  add_compile_options(-ffunction-sections -fdata-sections)
  # The shipped program is one small file: -O2 rather than -O3, and the code
  # that is not on the per-frame path is built for size (see deskdancer_small).
  set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
  # No time stamp (and so the same checksum): a build of one commit is the same
  # file wherever and whenever it is made.
  add_link_options(-Wl,--gc-sections -s -Wl,--no-insert-timestamp)
  # Cross-built Windows tests run under Wine (the 32-bit ones under emulation).
  if(CMAKE_CROSSCOMPILING)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tests/wine/wine-run)
  endif()
endif()

# GoogleTest from Debian's source package, built with the same compiler as our code.
set(DESKDANCER_GTEST_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")

# Code that runs at start-up or on user input, not per frame: built for size in
# the Windows release.
function(deskdancer_small target)
  if(MINGW AND CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(${target} PRIVATE -Os)
  endif()
endfunction()
