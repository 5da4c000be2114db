// One owner for a kernel handle, closed when it goes.
#pragma once

#include <utility>

#include <windows.h>

namespace qc {

class UniqueHandle {
 public:
  UniqueHandle() = default;
  // Stores INVALID_HANDLE_VALUE as null, so both failure values read as empty and neither is ever
  // passed to CloseHandle.
  explicit UniqueHandle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  // The self-move check keeps reset() from closing the very handle that is about to be taken over.
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }

  HANDLE get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  // The member is cleared by exchange before CloseHandle runs, so a second reset closes nothing.
  void reset() {
    if (handle_ != nullptr) CloseHandle(std::exchange(handle_, nullptr));
  }

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace qc
