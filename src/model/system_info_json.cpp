/*
 * Writes a SystemInfo as compact JSON into one string, in the struct's member order, by appending
 * keys and values directly. Numbers go through to_chars and strings through append_json_string. An
 * absent optional string or script list becomes null, and a CPU usage that is not finite becomes
 * null. serialize_list passes each item's Status along and stops at the first failure.
 * serialize_system_info turns a failed allocation into an Error, and system_info_to_reply adds the
 * "JSON error: " prefix to any failure.
 */
#include "model/system_info_json.h"

#include <charconv>
#include <cmath>
#include <new>
#include <optional>
#include <string_view>

#include "core/json_string.h"
#include "model/shortest_decimal.h"

namespace qc {
namespace {

// This is only a starting capacity; the string grows past it as members are appended.
constexpr std::size_t initial_reserve_bytes = 128;

// The key is copied without escaping, so it must be text that needs none; every caller passes a
// literal of this file.
void append_key(std::string& out, std::string_view key) {
  out.push_back('"');
  out += key;
  out += "\":";
}

void append_unsigned(std::string& out, std::uint64_t value) {
  // Twenty bytes hold the largest uint64_t exactly, so to_chars cannot run out of room here.
  char buffer[20];  // 2^64 - 1 has twenty digits
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, written.ptr);
}

void append_usage(std::string& out, float value) {
  // JSON has no NaN or infinity literal, so such a usage is written as null instead of as a
  // number.
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  append_shortest_decimal(out, value);
}

void append_optional_string(std::string& out, const std::optional<std::string>& text) {
  if (text) {
    append_json_string(out, *text);
  } else {
    out += "null";
  }
}

void append_string_list(std::string& out, const std::optional<std::vector<std::string>>& texts) {
  // A missing list (the call carried no scripts) gives null; a present but empty list gives [].
  if (!texts) {
    out += "null";
    return;
  }
  out.push_back('[');
  for (std::size_t i = 0; i < texts->size(); ++i) {
    if (i > 0) out.push_back(',');
    append_json_string(out, (*texts)[i]);
  }
  out.push_back(']');
}

// Each item after the first is preceded by a comma. On failure, out keeps the partial text;
// serialize_system_info then returns an Error and drops its buffer.
template <class Item, class WriteItem>
Status serialize_list(std::string& out, std::string_view key, const std::vector<Item>& items,
                      WriteItem write_item) {
  append_key(out, key);
  out.push_back('[');
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out.push_back(',');
    if (Status written = write_item(out, items[i]); !written) return written;
  }
  out.push_back(']');
  return success();
}

}  // namespace

// Every branch here appends unconditionally and returns success; the Status exists to fit
// serialize_list's item callback.
Status serialize_cpu_info(std::string& out, const CpuInfo& cpu) {
  out += "{\"brand\":";
  append_json_string(out, cpu.brand);
  out += ",\"frequency\":";
  append_unsigned(out, cpu.frequency);
  out += ",\"usage\":";
  append_usage(out, cpu.usage);
  out += ",\"vendor_id\":";
  append_json_string(out, cpu.vendor_id);
  out += ",\"name\":";
  append_json_string(out, cpu.name);
  out.push_back('}');
  return success();
}

Status serialize_disk_info(std::string& out, const DiskInfo& disk) {
  out += "{\"name\":";
  append_json_string(out, disk.name);
  out += ",\"mount_point\":";
  append_json_string(out, disk.mount_point);
  out += ",\"total_space\":";
  append_unsigned(out, disk.total_space);
  out += ",\"available_space\":";
  append_unsigned(out, disk.available_space);
  out += ",\"is_removable\":";
  out += disk.is_removable ? "true" : "false";
  out += ",\"file_system\":";
  append_json_string(out, disk.file_system);
  out.push_back('}');
  return success();
}

Status serialize_cpu_list(std::string& out, const std::vector<CpuInfo>& cpus) {
  return serialize_list(out, "cpus", cpus, serialize_cpu_info);
}

Status serialize_disk_list(std::string& out, const std::vector<DiskInfo>& disks) {
  return serialize_list(out, "disks", disks, serialize_disk_info);
}

Result<std::string> serialize_system_info(const SystemInfo& info) {
  // The answer is built on a worker thread; a failed allocation must come back as a value.
  try {
    std::string out;
    out.reserve(initial_reserve_bytes);
    out += "{\"total_memory\":";
    append_unsigned(out, info.total_memory);
    out += ",\"used_memory\":";
    append_unsigned(out, info.used_memory);
    out += ",\"os_name\":";
    append_json_string(out, info.os_name);
    // serialize_list writes its own key but no leading separator, so the comma between members is
    // written here.
    out.push_back(',');
    if (Status written = serialize_cpu_list(out, info.cpus); !written) return Error{written.error()};
    out.push_back(',');
    if (Status written = serialize_disk_list(out, info.disks); !written) return Error{written.error()};
    out += ",\"seb_version\":";
    append_optional_string(out, info.seb_version);
    out += ",\"seb_path\":";
    append_optional_string(out, info.seb_path);
    out += ",\"os_version\":";
    append_optional_string(out, info.os_version);
    out += ",\"screen_width\":";
    append_unsigned(out, info.screen_width);
    out += ",\"screen_height\":";
    append_unsigned(out, info.screen_height);
    out += ",\"script_output\":";
    append_string_list(out, info.script_output);
    out.push_back('}');
    return out;
  } catch (const std::bad_alloc&) {
    return Error{"out of memory"};
  }
}

// Takes the record by value and serializes it. Only the error text is changed: a failure message
// gets the "JSON error: " prefix.
Result<std::string> system_info_to_reply(SystemInfo info) {
  Result<std::string> json = serialize_system_info(info);
  if (!json) return Error{"JSON error: " + json.error()};
  return json;
}

}  // namespace qc
