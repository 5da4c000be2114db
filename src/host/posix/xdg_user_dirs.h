// Reading the XDG user folders file (~/.config/user-dirs.dirs), whose lines look like
//   XDG_DESKTOP_DIR="$HOME/Desktop"
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qc {

// The folder for `key` ("DESKTOP"), "$HOME" expanded; nothing when the file does not name it or
// names the home folder itself, which the file uses for "not set".
std::optional<std::string> xdg_user_dir(std::string_view user_dirs_text, std::string_view key, std::string_view home);

}  // namespace qc
