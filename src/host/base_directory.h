// The standard folders by the numbers the page uses (Desktop is 18).
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "core/result.h"

namespace qc {

enum class BaseDirectory {
  audio = 1, cache, config, data, local_data, document, download, picture, public_share, video, resource,
  temp, app_config, app_data, app_local_data, app_cache, app_log, desktop, executable, font, home, runtime,
  template_dir
};

// "unknown path" when the number names no folder or the system has none.
Result<std::filesystem::path> resolve_base_directory(int number, std::string_view identifier);

// The platform's folder for one kind; absent when the system has none. `identifier` names the app's
// own folders.
std::optional<std::filesystem::path> platform_base_directory(BaseDirectory directory, std::string_view identifier);

}  // namespace qc
