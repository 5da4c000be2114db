// One check script the page asks the check to run.
#pragma once

#include <optional>
#include <string>

namespace qc {

struct CustomScript {
  std::string title;
  std::string description;
  std::optional<std::string> windows;  // file name inside custom_scripts
  std::optional<std::string> macos;
  std::optional<std::string> linux;
};

}  // namespace qc
