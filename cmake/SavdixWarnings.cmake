# Common compile settings for every target of the project.
add_library(savdix_settings INTERFACE)
if(MSVC)
  # The string tables are UTF-8; MSVC must be told so.
  target_compile_options(savdix_settings INTERFACE /utf-8 /W4 /permissive- /Zc:__cplusplus)
  if(SAVDIX_WERROR)
    target_compile_options(savdix_settings INTERFACE /WX)
  endif()
else()
  target_compile_options(savdix_settings INTERFACE -Wall -Wextra -Wpedantic)
  if(SAVDIX_WERROR)
    target_compile_options(savdix_settings INTERFACE -Werror)
  endif()
endif()
target_compile_definitions(savdix_settings INTERFACE
  $<$<CONFIG:Debug>:QT_FORCE_ASSERTS _GLIBCXX_ASSERTIONS>)
if(SAVDIX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "SAVDIX_FUZZ needs clang (libFuzzer); scripts/fuzz configures it")
  endif()
  # Every object is instrumented for coverage; only the fuzz targets link libFuzzer's main.
  # Less UBSan's function-type check: clang 14 cannot emit it in coroutines together with the
  # coverage instrumentation ("Cannot represent a difference across sections").
  target_compile_options(savdix_settings INTERFACE -fsanitize=fuzzer-no-link,address,undefined
    -fno-sanitize=function -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(savdix_settings INTERFACE -fsanitize=address,undefined)
endif()
if(SAVDIX_SANITIZE)
  target_compile_options(savdix_settings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(savdix_settings INTERFACE -fsanitize=address,undefined)
endif()

# Collects the sources of a folder tree so that adding a file needs no edit here.
function(savdix_collect_sources out_var)
  file(GLOB_RECURSE _found CONFIGURE_DEPENDS ${ARGN})
  set(${out_var} ${_found} PARENT_SCOPE)
endfunction()
