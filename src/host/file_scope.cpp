#include "host/file_scope.h"

#include <string>
#include <system_error>

#include "core/utf8_path.h"
#include "host/glob_match.h"

namespace qc {
namespace {

namespace fs = std::filesystem;

// Symbolic links in the existing part are followed, the rest is folded lexically; a trailing
// separator names the same entry.
fs::path resolve_like_kernel(const fs::path& path) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(path, error);
  if (error) resolved = path.lexically_normal();
  if (!resolved.has_filename() && resolved.has_relative_path()) resolved = resolved.parent_path();
  return resolved;
}

// Patterns separate entries with "/" whatever the system's separator. A path without a text form
// gives "", which no pattern admits.
std::string pattern_text(const fs::path& path) {
  try {
    const auto text = path.generic_u8string();
    return std::string(text.begin(), text.end());
  } catch (const std::exception&) {
    return {};
  }
}

// The Desktop's name goes in as literal text: a folder named "De*sk" must not admit "DeXYsk".
GlobPattern expand(std::string_view pattern, const std::string& desktop) {
  constexpr std::string_view variable = "$DESKTOP";
  GlobPattern out;
  while (true) {
    auto at = pattern.find(variable);
    out.pattern(pattern.substr(0, at));
    if (at == std::string_view::npos) return out;
    out.literal(desktop);
    pattern.remove_prefix(at + variable.size());
  }
}

bool matches_any(const std::vector<nlohmann::json>& entries, const std::string& path,
                 const std::string& desktop) {
  for (const auto& entry : entries) {
    auto it = entry.find("path");
    if (it == entry.end() || !it->is_string()) continue;
    if (expand(it->get_ref<const std::string&>(), desktop).matches(path, '/')) return true;
  }
  return false;
}

}  // namespace

Result<fs::path> resolve_in_fs_scope(const Scope& scope, const fs::path& path, const fs::path& desktop) {
  if (!path.is_absolute() || desktop.empty() || !desktop.is_absolute()) {
    return Error{"forbidden path: " + path_bytes(path)};
  }
  fs::path resolved = resolve_like_kernel(path);
  std::string resolved_text = pattern_text(resolved);
  std::string desktop_text = pattern_text(resolve_like_kernel(desktop));
  bool allowed = matches_any(scope.allow, resolved_text, desktop_text) &&
                 !matches_any(scope.deny, resolved_text, desktop_text);
  if (!allowed) return Error{"forbidden path: " + path_bytes(path)};
  return resolved;
}

}  // namespace qc
