# The script holder that leads each captured child's process group on Linux (src/platform/linux/
# script_holder), found beside the executable that starts the child.
function(qc_add_script_holder_executable name source_root)
  add_executable(${name} ${source_root}/platform/linux/script_holder/script_holder.cpp)
  qc_warnings(${name})
  target_include_directories(${name} PRIVATE ${source_root})
  set_target_properties(${name} PROPERTIES OUTPUT_NAME qc-script-holder)
  # Started for every captured child: no dynamic loading.
  target_link_options(${name} PRIVATE -static)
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
    set(holder $<TARGET_FILE:qc_script_holder>)
    add_dependencies(${target} qc_script_holder)
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${holder} $<TARGET_FILE_DIR:${target}>/qc-script-holder)
endfunction()
