# The script holder that leads each captured child's process group on Linux (src/platform/linux/
# script_holder), found beside the executable that starts the child.

# Built for the build machine with musl, statically (see the holder's source for why); a cross build
# builds it with its own compiler and C library.
function(qc_add_script_holder_executable name source_root)
  set(source ${source_root}/platform/linux/script_holder/script_holder.c)
  set(header ${source_root}/platform/linux/script_holder/status_record.h)
  if(CMAKE_CROSSCOMPILING)
    add_executable(${name} ${source})
    qc_warnings(${name})
    target_include_directories(${name} PRIVATE ${source_root})
    set_target_properties(${name} PROPERTIES OUTPUT_NAME qc-script-holder)
    target_link_options(${name} PRIVATE -static)
    set_property(GLOBAL PROPERTY QC_SCRIPT_HOLDER_FILE $<TARGET_FILE:${name}>)
    return()
  endif()
  find_program(QC_MUSL_GCC musl-gcc REQUIRED)
  set(holder ${CMAKE_CURRENT_BINARY_DIR}/qc-script-holder)
  set(flags -std=c17 -O2 -Wall -Wextra -Wpedantic)
  if(QC_WERROR)
    list(APPEND flags -Werror)
  endif()
  add_custom_command(OUTPUT ${holder}
    COMMAND ${QC_MUSL_GCC} ${flags} -static -I${source_root} -o ${holder} ${source}
    DEPENDS ${source} ${header}
    COMMENT "Building the script holder with musl"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${holder})
  set_property(GLOBAL PROPERTY QC_SCRIPT_HOLDER_FILE ${holder})
endfunction()

# Copies the holder beside `target`. An emulated cross build's tests (qemu-user without binfmt) cannot
# start a foreign executable, so one built for the build machine stands in there (QC_SCRIPT_HOLDER_TOOL).
function(qc_place_script_holder target)
  if(NOT QC_PLATFORM STREQUAL "linux")
    return()
  endif()
  if(CMAKE_CROSSCOMPILING AND QC_SCRIPT_HOLDER_TOOL)
    set(holder ${QC_SCRIPT_HOLDER_TOOL})
  else()
    get_property(holder GLOBAL PROPERTY QC_SCRIPT_HOLDER_FILE)
    add_dependencies(${target} qc_script_holder)
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${holder} $<TARGET_FILE_DIR:${target}>/qc-script-holder)
endfunction()
