# qc_add_asset_table(<target> DIR <folder>): the folder's files as a Brotli-compressed asset table,
# an object library that defines qc::embedded_assets(). An object library, so that its one definition
# is always linked, whatever the order of the static libraries that call it.
function(qc_add_asset_table target)
  cmake_parse_arguments(ARG "" "DIR" "" ${ARGN})
  if(NOT ARG_DIR)
    message(FATAL_ERROR "qc_add_asset_table(${target}) needs DIR <folder>")
  endif()
  get_filename_component(folder "${ARG_DIR}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  # Adding or removing a file re-runs the configuration; changing one regenerates the table.
  file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false "${folder}/*")
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp")
  # A cross build runs a generator built for the build machine.
  set(tool qc_embed_assets)
  if(QC_EMBED_ASSETS_TOOL)
    set(tool "${QC_EMBED_ASSETS_TOOL}")
  endif()
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${tool}" "${folder}" "${output}"
    DEPENDS "${tool}" ${files}
    COMMENT "Embedding ${folder} as asset table ${target}"
    VERBATIM)
  add_library(${target} OBJECT "${output}")
  qc_warnings(${target})
  target_link_libraries(${target} PUBLIC qc_assets)
endfunction()
