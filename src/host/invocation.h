// One call of the page as the host hands it to a plugin or to the app's command handler.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/invoke_body.h"
#include "host/app_handle.h"
#include "host/reply_handle.h"

namespace qc {

struct Invocation {
  std::string command;  // as the page sent it
  InvokeBody body;
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string window_label;
  std::string webview_label;
  bool local = false;  // decided natively from the sending page's address, never from the script
  AppHandle* app = nullptr;
  ReplyHandle reply;

  std::optional<std::string_view> header(std::string_view lower_case_name) const;
};

// False: the call is not the program's; the host rejects it as not found.
using InvokeHandler = bool (*)(Invocation& invocation);

}  // namespace qc
