// Whole-file reads of the small text files under /proc, /sys and /etc.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace qc {

// Reads to the end rather than by size: files under /proc and /sys report a size of 0.
Result<std::string> read_text_file(const std::string& path);

// The file's text without its trailing line feeds and blanks; empty when it cannot be read.
std::string read_trimmed_line(const std::string& path);

// The lines of a text, without their line feeds; a final line feed starts no empty line.
std::vector<std::string_view> text_lines(std::string_view text);

}  // namespace qc
