/*
 * Downloads one file into the temporary folder while writing progress lines to the application
 * log. download_file passes a DownloadReceiver to services.http.get and then calls finish with the
 * returned HttpOutcome. on_head checks the status and opens the destination file, on_part writes
 * each chunk and reports progress, and finish turns the outcome into the saved path or an error. A
 * callback that returns false records its reason in failure_, which finish reports for a stopped
 * outcome.
 */
#include "check/download.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "check/emit_log.h"
#include "core/utf8_path.h"

namespace qc {
namespace {

// Maps an HTTP status to its reason phrase; any code not listed gives "<unknown status code>".
std::string_view reason_phrase(long status) {
  switch (status) {
    case 100:
      return "Continue";
    case 101:
      return "Switching Protocols";
    case 102:
      return "Processing";
    case 103:
      return "Early Hints";
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 202:
      return "Accepted";
    case 203:
      return "Non Authoritative Information";
    case 204:
      return "No Content";
    case 205:
      return "Reset Content";
    case 206:
      return "Partial Content";
    case 207:
      return "Multi-Status";
    case 208:
      return "Already Reported";
    case 226:
      return "IM Used";
    case 300:
      return "Multiple Choices";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 304:
      return "Not Modified";
    case 305:
      return "Use Proxy";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 402:
      return "Payment Required";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 406:
      return "Not Acceptable";
    case 407:
      return "Proxy Authentication Required";
    case 408:
      return "Request Timeout";
    case 409:
      return "Conflict";
    case 410:
      return "Gone";
    case 411:
      return "Length Required";
    case 412:
      return "Precondition Failed";
    case 413:
      return "Payload Too Large";
    case 414:
      return "URI Too Long";
    case 415:
      return "Unsupported Media Type";
    case 416:
      return "Range Not Satisfiable";
    case 417:
      return "Expectation Failed";
    case 418:
      return "I'm a teapot";
    case 421:
      return "Misdirected Request";
    case 422:
      return "Unprocessable Entity";
    case 423:
      return "Locked";
    case 424:
      return "Failed Dependency";
    case 426:
      return "Upgrade Required";
    case 428:
      return "Precondition Required";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 451:
      return "Unavailable For Legal Reasons";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    case 505:
      return "HTTP Version Not Supported";
    case 506:
      return "Variant Also Negotiates";
    case 507:
      return "Insufficient Storage";
    case 508:
      return "Loop Detected";
    case 510:
      return "Not Extended";
    case 511:
      return "Network Authentication Required";
    default:
      return "<unknown status code>";
  }
}

// The download's state between the client's callbacks; the first failure stays in `failure`.
class DownloadReceiver final : public HttpReceiver {
 public:
  // Only references and a view are stored, so `app`, `url` and `services` must outlive the
  // receiver; download_file keeps the receiver local to meet this.
  DownloadReceiver(EventEmitter& app, std::string_view url, const StepServices& services)
      : app_(app), url_(url), services_(services) {}

  bool on_head(const HttpHead& head) override {
    // Only 2xx is accepted: a 301 stops here with "(Error code: 301 Moved Permanently)", and no
    // file is created.
    if (head.status < 200 || head.status > 299) {
      const std::string text =
          "Sorry, there was a problem downloading the file. (Error code: " + status_with_reason(head.status) +
          ") 😕";
      emit_log(app_, text);
      failure_ = text;
      return false;
    }
    auto folder = services_.folders.temporary_folder();
    // The file name is the last path segment of the address; destination_ stays empty when there
    // is no temporary folder.
    if (folder) destination_ = *folder / path_from_utf8(file_name_from_address(url_));
    emit_log(app_, "Getting things ready. Saving your file... 💾");
    // A folder error is wrapped as a failed file result, so one branch below reports both cases as
    // "File error".
    auto file = folder ? services_.files.create_or_truncate(destination_)
                       : Result<std::unique_ptr<FileWriter>>(Error{folder.error()});
    if (!file) {
      emit_log(app_,
               "We couldn't save the file. Please check your computer's storage and try again. 🗂️");
      failure_ = "File error: " + file.error();
      return false;
    }
    file_ = std::move(*file);
    // A missing Content-Length leaves the total at 0, which turns off the percent lines in
    // on_part.
    total_bytes_ = head.content_length ? static_cast<double>(*head.content_length) : 0.0;
    // Milestones are built for every accepted head, but advance runs only when the total is
    // positive, so it never divides by zero.
    milestones_.emplace(total_bytes_);
    if (total_bytes_ > 0) {
      emit_log(app_, "The file is about " + megabytes_one_decimal(total_bytes_) +
                         " MB. Please wait while we download it!");
    } else {
      emit_log(app_, "We're not sure how big the file is, but we're working on it! 🤔");
    }
    return true;
  }

  bool on_part(std::span<const char> part) override {
    if (auto written = file_->write_all(part); !written) {
      emit_log(app_,
               "We had trouble saving part of the file. Please check your storage and try again. 🗂️");
      failure_ = "Write error: " + written.error();
      // Closing the writer before stopping leaves the partly written file closed.
      file_.reset();
      return false;
    }
    received_bytes_ += static_cast<double>(part.size());
    if (total_bytes_ > 0) {
      // A nonzero result means a new 20 % step was reached, so each step is logged at most once.
      if (const auto milestone = milestones_->advance(received_bytes_); milestone != 0) {
        emit_log(app_, "Download progress: " + std::to_string(milestone) + "% done! 🚀");
      }
    }
    return true;
  }

  Result<std::filesystem::path> finish(const HttpOutcome& outcome) {
    switch (outcome.end) {
      case HttpEnd::completed:
        emit_log(app_, "All done! Your file has been downloaded and is ready to use. 🎉");
        // The writer is released before the path is returned, so the file is closed when the
        // caller receives it.
        file_.reset();
        return destination_;
      case HttpEnd::no_response:
        emit_log(
            app_,
            "Uh oh! We couldn't connect to the download server. Please check your internet connection. 🌐");
        return Error{"Network error: " + outcome.error_text};
      case HttpEnd::body_failed:
        emit_log(app_, "There was a hiccup while downloading. Please try again if this keeps happening. 🔄");
        file_.reset();
        return Error{"Download error: " + outcome.error_text};
      case HttpEnd::stopped:
        break;
    }
    // A stopped outcome reports the reason one of the callbacks stored.
    file_.reset();
    return Error{failure_};
  }

 private:
  EventEmitter& app_;
  std::string_view url_;
  const StepServices& services_;
  std::filesystem::path destination_;
  std::unique_ptr<FileWriter> file_;
  std::string failure_;
  double total_bytes_ = 0.0;
  double received_bytes_ = 0.0;
  std::optional<ProgressMilestones> milestones_;
};

}  // namespace

std::string file_name_from_address(std::string_view url) {
  const auto slash = url.rfind('/');
  return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

// Bytes in units of 1024 × 1024 with one decimal: 1,572,864 gives "1.5", and 5,000,000 gives
// "4.8".
std::string megabytes_one_decimal(double bytes) {
  char buffer[64];
  // Fixed notation with a precision rounds the exact binary value, an exact tie to even.
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, bytes / 1024 / 1024, std::chars_format::fixed, 1);
  // Only a result too long for 64 characters fails; 1e300 bytes would need about 294 digits and
  // gives "?".
  if (error != std::errc{}) return "?";
  return std::string(buffer, end);
}

// 404 gives "404 Not Found"; 299 gives "299 <unknown status code>".
std::string status_with_reason(long status) {
  return std::to_string(status) + " " + std::string(reason_phrase(status));
}

std::uint8_t ProgressMilestones::advance(double received_bytes) {
  // With a total of 1000, receiving 457 bytes gives 45 %, which rounds down to the 40 step below.
  const double percent = std::floor(received_bytes / total_bytes_ * 100);
  // Saturating, like a float-to-u8 conversion: NaN and negatives give 0.
  const unsigned p = !(percent > 0) ? 0u : percent >= 255 ? 255u : static_cast<unsigned>(percent);
  // Rounds down to a multiple of 20 and caps at 100, so 255 % becomes 240 and then 100.
  const unsigned rounded = p / 20 * 20;
  const unsigned milestone = rounded < 100 ? rounded : 100;
  // Below 20 % nothing is reported, and a step equal to or below the last one returns 0, so
  // repeated chunks within a band stay silent.
  if (rounded >= 20 && milestone > last_) {
    last_ = static_cast<std::uint8_t>(milestone);
    return last_;
  }
  return 0;
}

Result<std::filesystem::path> download_file(EventEmitter& app, std::string_view url,
                                            const StepServices& services) {
  emit_log(app, "Let's start downloading your file! This may take a moment. ⏬");
  DownloadReceiver receiver(app, url, services);
  // The outcome is passed to finish whatever it is, so every path ends with one log line and one
  // Result.
  const HttpOutcome outcome = services.http.get(url, receiver);
  return receiver.finish(outcome);
}

// The same download, done with the system's services.
Result<std::filesystem::path> download_file(EventEmitter& app, std::string_view url) {
  return download_file(app, url, system_step_services());
}

}  // namespace qc
