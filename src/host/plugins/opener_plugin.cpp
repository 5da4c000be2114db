// The opener plugin: external links go to the system's default handler, within the opener scope.
#include <string>

#include "host/glob_match.h"
#include "host/plugins/plugin_args.h"
#include "host/plugins/plugins.h"
#include "host/system_opener.h"

namespace qc {
namespace {

using Answer = std::optional<Result<std::string>>;

// Left-button clicks on links that leave the app (new window, or Ctrl/Shift held) go to the opener.
constexpr std::string_view kClickScript = R"js((function () {
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var path = event.composedPath ? event.composedPath() : [];
    var link = null;
    for (var i = 0; i < path.length; i++) {
      if (path[i] && path[i].tagName === 'A') { link = path[i]; break; }
    }
    if (!link || !link.href) return;
    if (!(link.target === '_blank' || event.ctrlKey || event.shiftKey)) return;
    var url;
    try { url = new URL(link.href); } catch (e) { return; }
    if (url.origin === window.location.origin) return;
    if (['http:', 'https:', 'mailto:', 'tel:'].indexOf(url.protocol) < 0) return;
    event.preventDefault();
    window.__QUORVEL__.invoke('plugin:opener|open_url', { url: url.href });
  });
})();)js";

// A URL passes only if some allow entry matches and no deny entry does, so deny wins. An entry
// without a string "url" member never matches.
bool in_url_scope(const Scope& scope, std::string_view url) {
  auto matches = [&](const std::vector<nlohmann::json>& entries) {
    for (const auto& entry : entries) {
      auto it = entry.find("url");
      if (it != entry.end() && it->is_string() && glob_match(it->get_ref<const std::string&>(), url)) return true;
    }
    return false;
  };
  return matches(scope.allow) && !matches(scope.deny);
}

// Control characters and blanks have no place in an address handed to another program.
bool plain_address(std::string_view url) {
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7F) return false;
  }
  // An empty address is refused as well.
  return !url.empty();
}

class OpenerPlugin : public Plugin {
 public:
  std::string_view name() const override { return "opener"; }
  // The page gets the link-click script, which routes qualifying clicks to open_url.
  std::string initialization_script() const override { return std::string(kClickScript); }

  Answer call(std::string_view command, const Invocation& invocation, PluginContext& context) override {
    if (command != "open_url") return std::nullopt;
    auto url = string_arg(invocation, command, "url");
    if (!url) return Error{url.error()};
    // The address is refused when the app has no opener scope, when it is not plain, or when it is
    // outside the scope; all three give the same rejection text.
    auto scope = context.app.authority.global_scopes.find("opener");
    if (scope == context.app.authority.global_scopes.end() || !plain_address(url.value()) ||
        !in_url_scope(scope->second, url.value())) {
      return Error{"Not allowed to open url " + url.value()};
    }
    // The opener's own error text is passed back to the page unchanged.
    if (auto opened = open_with_default_handler(url.value()); !opened) return Error{opened.error()};
    return std::string("null");
  }
};

}  // namespace

std::unique_ptr<Plugin> opener_plugin_init() { return std::make_unique<OpenerPlugin>(); }

}  // namespace qc
