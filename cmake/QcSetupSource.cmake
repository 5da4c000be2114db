# qc_add_setup_source(<target> [OVERRIDE] URL <address> SHA256 <hex digest>): tells the check where
# the exam browser's setup program comes from. The build's own setting is a static library that
# qc_check links; an executable that links an OVERRIDE (an object library) gets that one instead,
# since the linker then never needs the archive's copy. The end-to-end tests point one at loopback.
function(qc_add_setup_source target)
  cmake_parse_arguments(ARG "OVERRIDE" "URL;SHA256" "" ${ARGN})
  if(NOT "${ARG_URL}" STREQUAL "" AND
     NOT "${ARG_URL}" MATCHES "^(https://|http://(127\\.0\\.0\\.1|localhost|\\[::1\\])[:/])[^\"\\\\ ]+$")
    message(FATAL_ERROR "${target}: the setup address must be https:// (http:// only for loopback)")
  endif()
  string(TOLOWER "${ARG_SHA256}" digest)
  string(LENGTH "${digest}" digest_length)
  if(NOT digest STREQUAL "" AND (NOT digest MATCHES "^[0-9a-f]+$" OR NOT digest_length EQUAL 64))
    message(FATAL_ERROR "${target}: the setup digest must be 64 hexadecimal digits")
  endif()
  if(QC_PLATFORM STREQUAL "linux" AND NOT "${ARG_URL}" STREQUAL "" AND digest STREQUAL "")
    message(FATAL_ERROR "${target}: a setup address needs its SHA-256 digest on Linux: nothing unverified is run")
  endif()

  set(QC_SETUP_URL "${ARG_URL}")
  set(QC_SETUP_SHA256 "${digest}")
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}/configured_setup_source.cpp)
  configure_file(${CMAKE_SOURCE_DIR}/src/check/configured_setup_source.cpp.in ${source} @ONLY)
  if(ARG_OVERRIDE)
    add_library(${target} OBJECT ${source})
  else()
    add_library(${target} STATIC ${source})
  endif()
  qc_warnings(${target})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${target} PRIVATE qc_core)
endfunction()
