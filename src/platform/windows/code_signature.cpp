/*
 * Checks a file's Authenticode signature with one WinVerifyTrust verify call, then a close call
 * that frees the state the first one left, and turns a nonzero verify result into an error text.
 */
#include "platform/windows/code_signature.h"

#include <windows.h>

#include <softpub.h>
#include <wintrust.h>

#include "platform/windows/windows_error.h"

namespace qc {

Status verify_code_signature(const std::filesystem::path& file) {
  WINTRUST_FILE_INFO file_info{};
  file_info.cbStruct = sizeof(file_info);
  file_info.pcwszFilePath = file.c_str();

  WINTRUST_DATA data{};
  data.cbStruct = sizeof(data);
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &file_info;
  data.dwStateAction = WTD_STATEACTION_VERIFY;

  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  // INVALID_HANDLE_VALUE: no interactive user may be asked.
  const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  // The close pass must run whatever the verify gave, because the verify action keeps state in
  // data until it is closed; the close call's own result is ignored.
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  if (status != ERROR_SUCCESS) return Error{windows_error_text(static_cast<DWORD>(status))};
  return success();
}

}  // namespace qc
