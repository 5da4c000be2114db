#include "check/custom_scripts.h"

#include <system_error>

#include "check/check_config.h"
#include "check/emit_log.h"
#include "core/utf8_path.h"
#include "core/utf8_repair.h"

namespace qc {

const ScriptField kPlatformScriptField = check_config::platform_script_field;

namespace {

// One name inside the script folder, so that no name can reach a file outside it.
bool is_plain_file_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("\\/:\0", 4)) == std::string_view::npos;
}

// The text after the last dot; a leading dot alone starts no extension.
std::optional<std::string_view> extension_of(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

bool is_non_printing(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD || c == 0x1680 || (c >= 0x2000 && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F) || c == 0x3000 || c == 0xFEFF ||
         (c >= 0xFFF9 && c <= 0xFFFB) || (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xE0000 && c <= 0xE007F) ||
         c >= 0xF0000 || (c >= 0x600 && c <= 0x605) || c == 0x61C || c == 0x6DD || c == 0x70F || c == 0x180E;
}

void append_hex(std::string& out, unsigned value) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string digits;
  do {
    digits.insert(digits.begin(), kHex[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  out += digits;
}

// Decodes one code point of valid UTF-8 at `text[i]`, advancing `i`.
char32_t next_code_point(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(text[k])); };
  const char32_t lead = byte(i);
  if (lead < 0x80) return byte(i++);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  char32_t c = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (byte(i + k) & 0x3F);
  i += length;
  return c;
}

}  // namespace

std::string quoted_path_text(std::string_view path_bytes) {
  std::string out = "\"";
  std::size_t i = 0;
  while (i < path_bytes.size()) {
    const std::string repaired = repair_utf8(path_bytes.substr(i, 4));
    if (repaired.starts_with("\xEF\xBF\xBD") && !path_bytes.substr(i).starts_with("\xEF\xBF\xBD")) {
      // A byte that belongs to no character: shown by its value, since it has no text form.
      out += "\\x";
      const auto value = static_cast<unsigned char>(path_bytes[i]);
      if (value < 0x10) out += '0';
      append_hex(out, value);
      ++i;
      continue;
    }
    const std::size_t start = i;
    const char32_t c = next_code_point(path_bytes, i);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (is_non_printing(c) && c != ' ') {
          out += "\\u{";
          append_hex(out, static_cast<unsigned>(c));
          out += "}";
        } else {
          out.append(path_bytes.substr(start, i - start));
        }
    }
  }
  out += "\"";
  return out;
}

Result<std::string> run_custom_script(std::string_view file_name, const StepServices& services) {
  if (!is_plain_file_name(file_name)) {
    return Error{"The script name must be a plain file name inside custom_scripts"};
  }
  auto resources = services.folders.resource_folder();
  if (!resources) return Error{resources.error()};
  const auto script_path = *resources / "custom_scripts" / path_from_utf8(file_name);

  std::error_code error;
  if (!std::filesystem::exists(script_path, error) || error) {
    return Error{"Script not found at " + quoted_path_text(path_bytes(script_path))};
  }

  const auto extension = extension_of(file_name);
  const bool powershell = extension == "ps1";
  if (!powershell && extension != "sh" && extension != "bash") return Error{"Unsupported script extension"};

  const auto script_text = path_to_utf8(script_path);
  if (!script_text) return Error{"The script's location cannot be passed on as text"};

  auto run = powershell
                 ? services.processes.run_captured(
                       "powershell", {"-NoProfile", "-ExecutionPolicy", "Bypass", "-File", *script_text},
                       ProcessOptions{.hidden_console = true})
                 : services.processes.run_captured("bash", {*script_text}, ProcessOptions{});
  if (!run) return Error{"Execution failed: " + run.error()};
  if (run->exit_code == 0) return repair_utf8(run->standard_output);
  return Error{repair_utf8(run->standard_error)};
}

std::vector<std::string> run_custom_scripts(EventEmitter& app, const std::vector<CustomScript>& scripts,
                                            ScriptField field, const StepServices& services) {
  std::vector<std::string> results;
  results.reserve(scripts.size());
  for (const auto& script : scripts) {
    emit_log(app, "Running a special check: " + script.title + " 🔍");
    const auto& file_name = script.*field;
    if (!file_name) {
      results.emplace_back("No check available for your computer type. 🖥️");
    } else if (auto output = run_custom_script(*file_name, services)) {
      results.push_back(std::move(*output));
    } else {
      results.push_back("There was a problem running a check: " + output.error() + " ❗");
    }
    emit_log(app, "Finished running: " + script.title + " ✅");
  }
  return results;
}

std::vector<std::string> run_custom_scripts(EventEmitter& app, const std::vector<CustomScript>& scripts) {
  return run_custom_scripts(app, scripts, kPlatformScriptField, system_step_services());
}

}  // namespace qc
