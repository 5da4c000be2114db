// The file plugin: writing a text file inside the window's file scope.
#include <string>

#include "core/percent_decode.h"
#include "core/utf8_path.h"
#include "core/utf8_repair.h"
#include "host/base_directory.h"
#include "host/call_body.h"
#include "host/file_scope.h"
#include "host/file_write.h"
#include "host/plugins/plugin_args.h"
#include "host/plugins/plugins.h"

namespace qc {
namespace {

using Answer = std::optional<Result<std::string>>;

// The bytes of the body: raw, or a JSON array of numbers 0..255 when the call came as JSON.
Result<RawBody> body_bytes(const InvokeBody& body) {
  if (const auto* raw = std::get_if<RawBody>(&body)) return *raw;
  const auto& json = std::get<nlohmann::json>(body);
  if (!json.is_array()) return Error{"unexpected invoke body"};
  RawBody bytes;
  bytes.reserve(json.size());
  for (const auto& element : json) {
    if (!element.is_number_integer() || element.get<std::int64_t>() < 0 ||
        element.get<std::int64_t>() > 255) {
      return Error{"unexpected invoke body"};
    }
    bytes.push_back(static_cast<std::uint8_t>(element.get<std::int64_t>()));
  }
  return bytes;
}

// The integer `baseDir` of the options header, or nothing. Only an absent header means no options:
// one that cannot be read is refused, since ignoring it would resolve the path against the working
// folder.
Result<std::optional<nlohmann::json>> base_dir_option(const Invocation& invocation) {
  auto options = invocation.header("options");
  if (!options) return std::optional<nlohmann::json>();
  auto refused = [](std::string_view message) {
    return Error{invalid_args_text("options", "write_text_file", message)};
  };
  if (json_nesting_depth(*options) > kMaxCallJsonDepth) {
    return refused("the header's JSON is nested more than " + std::to_string(kMaxCallJsonDepth) +
                   " levels deep");
  }
  auto json = nlohmann::json::parse(*options, nullptr, false);
  if (!json.is_object()) return refused("expected a JSON object");
  auto base = json.find("baseDir");
  if (base == json.end() || base->is_null()) return std::optional<nlohmann::json>();
  if (!base->is_number_integer()) return refused("`baseDir` must be an integer");
  return std::optional<nlohmann::json>(std::move(*base));
}

class FsPlugin : public Plugin {
 public:
  std::string_view name() const override { return "fs"; }

  Answer call(std::string_view command, const Invocation& invocation, PluginContext& context) override {
    if (command != "write_text_file") return std::nullopt;
    return write_text_file(invocation, context);
  }

 private:
  static Result<std::string> write_text_file(const Invocation& invocation, PluginContext& context) {
    auto bytes = body_bytes(invocation.body);
    if (!bytes) return Error{bytes.error()};
    auto header = invocation.header("path");
    if (!header) return Error{"missing file path"};
    std::string decoded = percent_decode(*header);
    if (!is_valid_utf8(decoded)) return Error{"path is not a valid UTF-8"};
    // The system would end the name at the first NUL: "report.json%00.txt" must not write "report.json".
    if (decoded.find('\0') != std::string::npos) return Error{"path must not contain a NUL character"};

    auto base = base_dir_option(invocation);
    if (!base) return Error{base.error()};
    std::filesystem::path target = path_from_utf8(decoded);
    if (base.value()) {
      auto folder = folder_by_number(*base.value(), context.app.config.identifier);
      if (!folder) return Error{folder.error()};
      target = folder.value() / target;  // an absolute `path` stays as it is
    }
    target = std::filesystem::absolute(target);
    std::string shown = path_bytes(target);

    auto desktop =
        resolve_base_directory(static_cast<int>(BaseDirectory::desktop), context.app.config.identifier);
    auto scope_entry = context.app.authority.global_scopes.find("fs");
    if (!desktop || scope_entry == context.app.authority.global_scopes.end()) {
      return Error{"forbidden path: " + shown};
    }
    auto resolved = resolve_in_fs_scope(scope_entry->second, target, desktop.value());
    if (!resolved) return Error{resolved.error()};
    if (auto written = write_file_bytes(resolved.value(), bytes.value(), shown); !written) {
      return Error{written.error()};
    }
    return std::string("null");
  }
};

}  // namespace

std::unique_ptr<Plugin> fs_plugin_init() { return std::make_unique<FsPlugin>(); }

}  // namespace qc
