# The Brotli decoder for builds whose toolchain has no Brotli package (mingw-w64): a static library
# from Debian's brotli source package, unpacked by scripts/windows-tests.sh.
set(QC_BROTLI_SOURCE_DIR "" CACHE PATH "Unpacked brotli source (the folder that holds c/dec)")
if(NOT EXISTS "${QC_BROTLI_SOURCE_DIR}/c/dec/decode.c")
  message(FATAL_ERROR "QC_BROTLI_SOURCE_DIR must name an unpacked brotli source, not '${QC_BROTLI_SOURCE_DIR}' "
                      "(scripts/windows-tests.sh fetches one)")
endif()
file(GLOB qc_brotli_sources "${QC_BROTLI_SOURCE_DIR}/c/common/*.c" "${QC_BROTLI_SOURCE_DIR}/c/dec/*.c")
add_library(qc_brotli_decoder STATIC ${qc_brotli_sources})
# Third-party C: built as its authors build it, without our warning set.
target_include_directories(qc_brotli_decoder SYSTEM PUBLIC "${QC_BROTLI_SOURCE_DIR}/c/include")
