/*
 * Decides whether a caller may run a plugin command. A grant admits a caller when its context
 * allows the origin and a window or webview label pattern matches. A denying grant that admits the
 * caller wins over any allowing one, and a command with no admitting allow grant is refused too.
 */
#include "host/acl.h"

#include "host/glob_match.h"

namespace qc {
namespace {

bool any_match(const std::vector<std::string>& patterns, std::string_view label) {
  for (const auto& pattern : patterns) {
    if (glob_match(pattern, label)) return true;
  }
  return false;
}

bool grant_admits(const CommandGrant& grant, const CallOrigin& origin) {
  // A local-only grant never admits a remote caller, while a remote grant admits both kinds.
  if (grant.context == ExecutionContext::local && !origin.local) return false;
  return any_match(grant.windows, origin.window_label) || any_match(grant.webviews, origin.webview_label);
}

bool any_grant_admits(const std::vector<CommandGrant>& grants, const CallOrigin& origin) {
  for (const auto& grant : grants) {
    if (grant_admits(grant, origin)) return true;
  }
  return false;
}

}  // namespace

std::string not_allowed_text(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

Status check_command_allowed(const Authority& authority, std::string_view command, const CallOrigin& origin) {
  if (auto denied = authority.denied.find(command);
      denied != authority.denied.end() && any_grant_admits(denied->second, origin)) {
    return Error{not_allowed_text(command)};
  }
  auto allowed = authority.allowed.find(command);
  if (allowed == authority.allowed.end() || !any_grant_admits(allowed->second, origin)) {
    return Error{not_allowed_text(command)};
  }
  return success();
}

}  // namespace qc
