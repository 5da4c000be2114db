// The access list of the app's windows: which plugin commands a window may call, and the plugins'
// global scopes. Checked before any plugin command runs.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.h"

namespace qc {

enum class ExecutionContext { local, remote };

struct CommandGrant {
  ExecutionContext context = ExecutionContext::local;
  std::vector<std::string> windows;   // label patterns
  std::vector<std::string> webviews;  // label patterns
};

struct Scope {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
};

struct Authority {
  std::map<std::string, std::vector<CommandGrant>, std::less<>> allowed;  // "plugin:fs|write_text_file"
  std::map<std::string, std::vector<CommandGrant>, std::less<>> denied;
  std::map<std::string, Scope, std::less<>> global_scopes;  // by plugin name
};

struct CallOrigin {
  std::string_view window_label;
  std::string_view webview_label;
  bool local = false;  // the call came from the application's own content
};

// "Command NAME not allowed by ACL" unless a grant admits this caller.
Status check_command_allowed(const Authority& authority, std::string_view command, const CallOrigin& origin);

std::string not_allowed_text(std::string_view command);

}  // namespace qc
