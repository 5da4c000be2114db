#include "host/system_opener.h"

#include <windows.h>

#include <shellapi.h>

#include <string>

#include "platform/windows/wide_text.h"
#include "platform/windows/windows_error.h"

namespace qc {

Status open_with_default_handler(std::string_view url) {
  const std::wstring address = wide_from_utf8(url);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // No error dialog: the failure goes back to the page.
  info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.lpVerb = L"open";
  info.lpFile = address.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) return Error{last_error_text()};
  return success();
}

}  // namespace qc
