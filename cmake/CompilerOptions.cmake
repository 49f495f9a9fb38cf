# One INTERFACE target carries the warnings and flags of every project target.
add_library(voltari_options INTERFACE)

target_compile_options(voltari_options INTERFACE
  -Wall -Wextra -Wpedantic -Werror
  -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
  -Wnull-dereference -Wimplicit-fallthrough)

# gcc's -Wcast-align says nothing on x86; clang's flags the kernel's own netlink macros.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  target_compile_options(voltari_options INTERFACE -Wno-cast-align)
endif()

target_compile_definitions(voltari_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_KEYWORDS
  QT_NO_FOREACH)

set(VOLTARI_SANITIZE "" CACHE STRING "Sanitizers to build with: address,undefined or thread")
if(VOLTARI_SANITIZE)
  target_compile_options(voltari_options INTERFACE
    -fsanitize=${VOLTARI_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(voltari_options INTERFACE -fsanitize=${VOLTARI_SANITIZE})
endif()
