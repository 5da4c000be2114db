/*
 * Finds one folder in the text of the XDG user folders file. Each line is trimmed, and comments
 * and lines without '=' are skipped. A line keyed XDG_<key>_DIR whose quoted value starts with
 * $HOME or / gives a path. Trailing slashes are dropped from both that path and the home folder
 * before they are compared.
 */
#include "host/posix/xdg_user_dirs.h"

namespace qc {
namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<std::string> xdg_user_dir(std::string_view user_dirs_text, std::string_view key, std::string_view home) {
  std::string wanted = "XDG_" + std::string(key) + "_DIR";
  std::optional<std::string> found;
  while (!user_dirs_text.empty()) {
    auto end = user_dirs_text.find('\n');
    std::string_view line = trim(user_dirs_text.substr(0, end));
    // Moves past the newline; a last line without one takes the rest of the text, which ends the
    // loop.
    user_dirs_text.remove_prefix(end == std::string_view::npos ? user_dirs_text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    auto equals = line.find('=');
    if (equals == std::string_view::npos || trim(line.substr(0, equals)) != wanted) continue;
    std::string_view value = trim(line.substr(equals + 1));
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    std::string path;
    if (value.starts_with("$HOME")) {
      path = std::string(home) + std::string(value.substr(5));
    } else if (value.starts_with("/")) {
      path = std::string(value);
    } else {
      continue;
    }
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::string bare_home(home);
    while (bare_home.size() > 1 && bare_home.back() == '/') bare_home.pop_back();
    // A later match replaces an earlier result, and one naming home clears it: with home
    // "/home/u/", "$HOME/" trims to "/home/u", so nothing.
    found = path == bare_home ? std::nullopt : std::optional<std::string>(path);  // the last line wins
  }
  return found;
}

}  // namespace qc
