// The host's dispatch as the page meets it: routing, refusals, plugin commands and their texts,
// events, and the descriptor the program starts with.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

#include "app/app_context.h"
#include "app/invoke_handler.h"
#include "core/json_string.h"
#include "core/percent_decode.h"
#include "host/app.h"
#include "host/call_body.h"
#include "host/event_registry.h"
#include "host/plugins/plugins.h"
#include "host/semver.h"

namespace qc {
namespace {

namespace fs = std::filesystem;

// Collects work posted from any thread under a mutex and runs it only when the test calls run_all,
// so every reply and event script that the app posts to its main thread settles at a point the
// test chooses.
class QueuedMainThread : public MainThread {
 public:
  void post(std::function<void()> work) override {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
  }
  // Takes one item at a time until the queue is empty, so work posted by a running item is picked
  // up in the same drain.
  void run_all() {
    while (true) {
      std::function<void()> work;
      {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return;
        work = std::move(queue_.front());
        queue_.pop_front();
      }
      // Called outside the lock: an item that posts further work would otherwise block on the
      // non-recursive mutex it already holds.
      work();
    }
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
};

// What the reply handle reported; settled stays false when the handle had not fired by the time
// the caller looked.
struct Reply {
  bool settled = false;
  bool resolved = false;
  std::string body;
  // The text a rejection reaches the page with.
  std::string error() const { return nlohmann::json::parse(body).get<std::string>(); }
};

// Builds the app with the fs and opener plugins and the invoke handler against a temporary home,
// and attaches a "main" web view whose scripts are collected in scripts_ instead of being run.
class Bridge : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qc-bridge-XXXXXX";
    home_ = fs::path(mkdtemp(pattern));
    desktop_ = home_ / "Desktop";
    fs::create_directories(desktop_);
    // HOME is saved so TearDown can put it back; setenv changes the whole process, and later tests
    // would otherwise see the deleted temporary folder. An unset HOME comes back as an empty one.
    saved_home_ = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home_.c_str(), 1);
    // Points the config lookup into the empty temporary home, so the settings of whoever runs the
    // tests do not reach the app.
    setenv("XDG_CONFIG_HOME", (home_ / ".config").c_str(), 1);
    Builder builder;
    builder.plugin(fs_plugin_init()).plugin(opener_plugin_init()).invoke_handler(invoke_handler);
    auto built = std::move(builder).build(build_app_context(), main_thread_);
    ASSERT_TRUE(built.ok());
    app_ = std::move(built.value());
    // Each script the app would run in the "main" web view lands here, which lets tests count
    // deliveries and compare their text.
    app_->events().attach_webview("main", [this](const std::string& script) { scripts_.push_back(script); });
  }
  void TearDown() override {
    setenv("HOME", saved_home_.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(home_);
  }

  // Sends one invocation as the page would, with the window and web view labels both taken from
  // window, then drains the main thread so replies posted there have arrived. A command that a
  // worker answers may still be open on return. The Reply sits in a shared_ptr because the handle
  // can fire after call has returned.
  Reply call(std::string command, InvokeBody body = nlohmann::json::object(),
             std::vector<std::pair<std::string, std::string>> headers = {}, bool local = true,
             std::string window = "main") {
    auto reply = std::make_shared<Reply>();
    Invocation invocation;
    invocation.command = std::move(command);
    invocation.body = std::move(body);
    invocation.headers = std::move(headers);
    invocation.window_label = window;
    invocation.webview_label = window;
    invocation.local = local;
    invocation.reply = ReplyHandle([reply](ReplyOutcome outcome) {
      reply->settled = true;
      reply->resolved = outcome.resolved;
      reply->body = std::move(outcome.body_json);
    });
    app_->dispatch(std::move(invocation));
    main_thread_.run_all();
    return *reply;
  }

  // The default options name base folder 18, which resolve_directory maps to the Desktop; the path
  // header is passed as given, percent escapes included.
  Reply write(std::string_view path_header, InvokeBody body, std::string options = R"({"baseDir":18})") {
    return call("plugin:fs|write_text_file", std::move(body),
                {{"path", std::string(path_header)}, {"options", options}});
  }

  // Read in binary so the bytes compare exactly with what was written.
  static std::string read_text(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  // Members are destroyed in reverse order, so app_ goes before the main thread that was passed to
  // its build.
  QueuedMainThread main_thread_;
  std::unique_ptr<App> app_;
  std::vector<std::string> scripts_;
  fs::path home_, desktop_;
  std::string saved_home_;
};

// Sorted so comparisons do not depend on directory order; tests use it to show that no other file
// was left behind.
std::vector<std::string> entry_names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Names are matched exactly, so a wrong case, a trailing space or an empty name is not found, and
// the text repeats the name verbatim; the "other" window and a non-local request are refused by
// the ACL instead.
TEST_F(Bridge, RefusesWithTheirTexts) {
  struct Case {
    std::string command;
    bool local;
    std::string window;
    std::string error;
  } cases[] = {
      {"Get_system_info", true, "main", "Command Get_system_info not found"},
      {"get_system_info ", true, "main", "Command get_system_info  not found"},
      {"", true, "main", "Command  not found"},
      {"plugin:window|close", true, "main", "Command plugin:window|close not allowed by ACL"},
      {"plugin:fs|write_text_file", true, "other", "Command plugin:fs|write_text_file not allowed by ACL"},
      {"plugin:event|listen", false, "main", "Command plugin:event|listen not allowed by ACL"},
      {"get_system_info", false, "main", "Command get_system_info not allowed by ACL"},
      {"plugin:menu|new", true, "main", "Command plugin:menu|new not found"},
      {"plugin:tray|new", true, "main", "Command plugin:tray|new not found"},
      {"plugin:fs|read_file", true, "main", "Command plugin:fs|read_file not found"},
  };
  for (const auto& c : cases) {
    Reply reply = call(c.command, nlohmann::json::object(), {}, c.local, c.window);
    ASSERT_TRUE(reply.settled) << c.command;
    EXPECT_FALSE(reply.resolved) << c.command;
    EXPECT_EQ(reply.error(), c.error);
  }
  EXPECT_FALSE(fs::exists(desktop_ / "report.json"));
}

// Not sent through call(): the reply comes from a worker, so the test waits on the settled flag,
// which is set last in the handle.
TEST_F(Bridge, GetSystemInfoGoesToAWorkerAndBadArgumentsAreRejected) {
  auto body = nlohmann::json::parse(R"({"customScripts": 5, "blacklistedApps": []})");
  auto reply = std::make_shared<Reply>();
  Invocation invocation;
  invocation.command = "get_system_info";
  invocation.body = body;
  invocation.local = true;
  invocation.window_label = "main";
  invocation.reply = ReplyHandle([reply](ReplyOutcome outcome) {
    reply->resolved = outcome.resolved;
    reply->body = outcome.body_json;
    reply->settled = true;
  });
  app_->dispatch(std::move(invocation));
  // 200 rounds of 10 ms give the worker about two seconds.
  for (int i = 0; i < 200 && !reply->settled; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(reply->settled);
  EXPECT_FALSE(reply->resolved);
  EXPECT_TRUE(reply->error().starts_with("invalid args `customScripts` for command `get_system_info`: "))
      << reply->body;
  // Drains whatever the worker posted; with no listener registered, no script may reach the page.
  main_thread_.run_all();
  EXPECT_TRUE(scripts_.empty());
}

// A name that differs only in case is not taken by the handler.
TEST_F(Bridge, InvokeHandlerTakesOnlyTheExactName) {
  Invocation other;
  other.command = "GET_SYSTEM_INFO";
  EXPECT_FALSE(invoke_handler(other));
}

// 4294967314 is 2^32 + 18 and -4294967278 is -2^32 + 18; a cut to 32 bits would turn both into 18.
// The largest 64-bit unsigned value and 0, 24 and -1 must also be refused, both as a directory and
// as a write's baseDir.
TEST_F(Bridge, ResolvesTheDesktopAndRejectsUnknownFolders) {
  Reply desktop = call("plugin:path|resolve_directory", nlohmann::json{{"directory", 18}});
  ASSERT_TRUE(desktop.resolved) << desktop.body;
  EXPECT_EQ(nlohmann::json::parse(desktop.body), desktop_.string());
  // Numbers beyond int's range name no folder either; 2^32 + 18 must not wrap round to the Desktop.
  for (const nlohmann::json& number :
       {nlohmann::json(0), nlohmann::json(24), nlohmann::json(-1), nlohmann::json(4294967314),
        nlohmann::json(-4294967278), nlohmann::json(18446744073709551615u)}) {
    Reply unknown = call("plugin:path|resolve_directory", nlohmann::json{{"directory", number}});
    EXPECT_EQ(unknown.error(), "unknown path") << number;
    EXPECT_EQ(write("report.json", RawBody{'x'}, nlohmann::json{{"baseDir", number}}.dump()).error(),
              "unknown path")
        << number;
  }
  EXPECT_FALSE(fs::exists(desktop_ / "report.json"));
  // The string "18" is not read as the number 18.
  EXPECT_FALSE(call("plugin:path|resolve_directory", nlohmann::json{{"directory", "18"}}).resolved);
}

// The longer old content must not survive past the new end, so the read must equal the five new
// bytes exactly.
TEST_F(Bridge, WritesTheReportFromRawBytesOrAJsonArray) {
  std::ofstream(desktop_ / "report.json") << "an older and much longer report";
  Reply raw = write("report.json", RawBody{'{', '\n', ' ', ' ', '}'});
  ASSERT_TRUE(raw.resolved) << raw.body;
  EXPECT_EQ(raw.body, "null");
  EXPECT_EQ(read_text(desktop_ / "report.json"), "{\n  }");

  // A JSON array is taken as byte values: 104 and 105 are "h" and "i".
  EXPECT_TRUE(write("report.json", nlohmann::json::array({104, 105})).resolved);
  EXPECT_EQ(read_text(desktop_ / "report.json"), "hi");

  // The header is percent-decoded: %C3%A9 gives the UTF-8 bytes of é and %20 a space.
  EXPECT_TRUE(write("r%C3%A9port%20x.json", RawBody{}).resolved);
  EXPECT_TRUE(fs::exists(desktop_ / "r\xc3\xa9port x.json"));

  // With options that name no base folder, an absolute path is written where it points.
  EXPECT_TRUE(write((desktop_ / "absolute.json").string(), RawBody{'a'}, "{}").resolved);
  EXPECT_EQ(read_text(desktop_ / "absolute.json"), "a");
}

// Runs in another working folder until it goes.
class WorkingFolder {
 public:
  // The previous folder is saved before switching; copies are deleted so that it is restored
  // exactly once.
  explicit WorkingFolder(const fs::path& folder) : saved_(fs::current_path()) { fs::current_path(folder); }
  ~WorkingFolder() { fs::current_path(saved_); }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  fs::path saved_;
};

// Options that cannot be read are refused: taken as none, a relative path would land in the working
// folder, here the Desktop itself.
TEST_F(Bridge, WritesOnlyWithOptionsItCanRead) {
  // With the Desktop as working folder, a relative path resolved against no base would also land
  // there, so the entry check after each case shows whether anything was written.
  WorkingFolder working(desktop_);
  const std::string refused = "invalid args `options` for command `write_text_file`: ";
  // 100000 nested brackets, far beyond the 512 levels the refusal text names.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  struct Case {
    std::optional<std::string> options;
    bool absolute;
    std::string error;  // empty: written
  } cases[] = {
      {std::nullopt, false, ""},
      {std::nullopt, true, ""},
      {R"({"baseDir":18})", false, ""},
      {R"({"baseDir":18,"other":[1]})", false, ""},
      {R"({"baseDir":null})", true, ""},
      {"{}", true, ""},
      {"not json", false, refused + "expected a JSON object"},
      {"not json", true, refused + "expected a JSON object"},
      {"", false, refused + "expected a JSON object"},
      {R"({"baseDir":18)", false, refused + "expected a JSON object"},
      {R"({"baseDir":18}x)", false, refused + "expected a JSON object"},
      {"[18]", false, refused + "expected a JSON object"},
      {"null", false, refused + "expected a JSON object"},
      {R"({"baseDir":"18"})", false, refused + "`baseDir` must be an integer"},
      {R"({"baseDir":18.0})", false, refused + "`baseDir` must be an integer"},
      {deep, true, refused + "the header's JSON is nested more than 512 levels deep"},
      {R"({"x":)" + deep + R"(,"baseDir":18})", false,
       refused + "the header's JSON is nested more than 512 levels deep"},
  };
  for (const auto& c : cases) {
    // Cut to 40 characters so the deep cases do not flood the failure output.
    const std::string label = c.options ? c.options->substr(0, 40) : "(absent)";
    const fs::path name = c.absolute ? desktop_ / "report.json" : fs::path("report.json");
    std::vector<std::pair<std::string, std::string>> headers = {{"path", name.string()}};
    if (c.options) headers.emplace_back("options", *c.options);
    Reply reply = call("plugin:fs|write_text_file", RawBody{'x'}, headers);
    // A success is mapped to an empty text, so one comparison covers both written and refused
    // cases.
    EXPECT_EQ(reply.resolved ? "" : reply.error(), c.error) << label;
    // After a success the Desktop holds exactly report.json, after a refusal nothing at all.
    EXPECT_EQ(entry_names(desktop_),
              c.error.empty() ? std::vector<std::string>{"report.json"} : std::vector<std::string>{})
        << label;
    // Each case starts from an empty Desktop.
    fs::remove(desktop_ / "report.json");
  }
}

TEST_F(Bridge, WriteTextFileErrorTexts) {
  std::string target = (desktop_ / "report.json").string();
  EXPECT_EQ(call("plugin:fs|write_text_file", RawBody{'x'}, {{"options", R"({"baseDir":18})"}}).error(),
            "missing file path");
  // %FF%FE decodes to bytes that are not UTF-8, and %00 decodes to a NUL inside the name.
  EXPECT_EQ(write("%FF%FE.json", RawBody{'x'}).error(), "path is not a valid UTF-8");
  EXPECT_EQ(write("report.json%00.txt", RawBody{'x'}).error(), "path must not contain a NUL character");
  EXPECT_FALSE(fs::exists(desktop_ / "report.json"));
  // Only raw bytes or an array of integers from 0 to 255 count as a body; an object, 256 and -1
  // are refused.
  EXPECT_EQ(write("report.json", nlohmann::json::object()).error(), "unexpected invoke body");
  EXPECT_EQ(write("report.json", nlohmann::json::array({1, 256})).error(), "unexpected invoke body");
  EXPECT_EQ(write("report.json", nlohmann::json::array({-1})).error(), "unexpected invoke body");
  // ..%2F decodes to ../, which leaves the Desktop; the text shows the joined path without
  // normalising it.
  EXPECT_EQ(write("..%2Fescape.json", RawBody{'x'}).error(),
            "forbidden path: " + (desktop_ / "../escape.json").string());
  EXPECT_FALSE(fs::exists(home_ / "escape.json"));
  // Base folder 21 resolves to the home folder itself, where writing is refused.
  EXPECT_EQ(write("escape.json", RawBody{'x'}, R"({"baseDir":21})").error(),
            "forbidden path: " + (home_ / "escape.json").string());
  EXPECT_FALSE(fs::exists(home_ / "escape.json"));

  std::ofstream(target) << "kept";
  chmod(target.c_str(), 0444);
  // The check is only made for non-root users, since root's writes are not stopped by the mode.
  if (geteuid() != 0) {  // root writes through read-only modes
    EXPECT_EQ(write("report.json", RawBody{'x'}).error(),
              "failed to open file at path: " + target + " with error: Permission denied (os error 13)");
    EXPECT_EQ(read_text(target), "kept");
  }
  fs::remove(target);
  // A folder in the report's place fails to open with error 21.
  fs::create_directory(target);
  EXPECT_EQ(write("report.json", RawBody{'x'}).error(),
            "failed to open file at path: " + target + " with error: Is a directory (os error 21)");
  fs::remove(target);
  // The open must fail instead of following the link; the rest of the error text is not fixed
  // here.
  fs::create_symlink(home_ / "outside.json", target);  // dangling: writing would create it outside
  EXPECT_TRUE(
      write("report.json", RawBody{'x'}).error().starts_with("failed to open file at path: " + target));
  EXPECT_FALSE(fs::exists(home_ / "outside.json"));
}

// A tmpfs of 128 KiB over a folder for one test, so that a disk can run full.
class SmallDisk {
 public:
  // Mounting needs privileges; on failure error_ keeps the reason and the destructor does nothing,
  // and the test skips instead of failing.
  explicit SmallDisk(const fs::path& folder) : folder_(folder) {
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=128k") != 0) error_ = std::strerror(errno);
  }
  ~SmallDisk() {
    // MNT_DETACH unmounts lazily, so a file still open inside does not keep the tmpfs mounted.
    if (error_.empty()) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  const std::string& error() const { return error_; }

 private:
  fs::path folder_;
  std::string error_;
};

// Runs as another user until it goes; glibc switches every thread of the process.
class EffectiveUser {
 public:
  explicit EffectiveUser(uid_t user) : saved_(geteuid()) {
    // A failed switch is reported, but the destructor still runs and sets the saved user back.
    EXPECT_EQ(seteuid(user), 0) << std::strerror(errno);
  }
  ~EffectiveUser() {
    if (seteuid(saved_) != 0) std::abort();  // the tests after this one must not run as that user
  }
  EffectiveUser(const EffectiveUser&) = delete;
  EffectiveUser& operator=(const EffectiveUser&) = delete;

 private:
  uid_t saved_;
};

// Writes 4 KiB blocks until write returns 0 or -1, which on the small tmpfs means no space is
// left. An ASSERT here only leaves fill_disk, not the calling test.
void fill_disk(const fs::path& file) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  const std::string block(4096, 'f');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  ::close(fd);
}

// The 100 KiB save cannot fit on the full 128 KiB tmpfs, and afterwards the 20 KiB report must be
// byte for byte the old one with no other file beside the filler.
TEST_F(Bridge, AFailedSaveLeavesThePreviousReportWhole) {
  SmallDisk disk(desktop_);
  if (!disk.error().empty()) GTEST_SKIP() << "cannot mount a tmpfs over the Desktop: " << disk.error();
  const fs::path report = desktop_ / "report.json";
  const std::string old_report(20 * 1024, 'o'), new_report(100 * 1024, 'n');
  const RawBody new_bytes(new_report.begin(), new_report.end());
  std::ofstream(report, std::ios::binary) << old_report;
  ASSERT_EQ(chmod(report.c_str(), 0640), 0);
  fill_disk(desktop_ / "filler");

  EXPECT_EQ(write("report.json", new_bytes).error(),
            "failed to write bytes to file at path: " + report.string() +
                " with error: No space left on device (os error 28)");
  // Compared with == so a failure prints sizes instead of two 100 KiB strings.
  EXPECT_TRUE(read_text(report) == old_report)
      << "the report now holds " << read_text(report).size() << " bytes";
  EXPECT_EQ(entry_names(desktop_), (std::vector<std::string>{"filler", "report.json"}));

  // With room again the report is replaced whole and keeps its mode; a new file gets a plain create's.
  fs::remove(desktop_ / "filler");
  // Once the filler is gone, the 20 KiB old report and the 100 KiB new one together stay under 128
  // KiB.
  Reply saved = write("report.json", new_bytes);
  ASSERT_TRUE(saved.resolved) << saved.body;
  EXPECT_TRUE(read_text(report) == new_report)
      << "the report now holds " << read_text(report).size() << " bytes";
  // The 0640 set by chmod above survives the replacement.
  EXPECT_EQ(fs::status(report).permissions(), fs::perms(0640));
  // A file created with mode 0666 under umask 027 ends up 0640; the old mask is put back at once
  // so later tests keep the usual one.
  const mode_t saved_mask = umask(027);
  EXPECT_TRUE(write("new.json", RawBody{'x'}).resolved);
  umask(saved_mask);
  EXPECT_EQ(fs::status(desktop_ / "new.json").permissions(), fs::perms(0640));
  EXPECT_EQ(entry_names(desktop_), (std::vector<std::string>{"new.json", "report.json"}));
}

// The file's own mode refuses the save, even though the Desktop itself would allow a rename over it.
TEST_F(Bridge, AReadOnlyReportIsRefusedAndKept) {
  const fs::path report = desktop_ / "report.json";
  std::ofstream(report) << "kept";
  ASSERT_EQ(chmod(report.c_str(), 0444), 0);
  std::optional<EffectiveUser> user;
  if (geteuid() == 0) {  // root writes through read-only modes, so the save runs as nobody
    constexpr uid_t nobody = 65534;
    // The home, the Desktop and the report all belong to nobody, so the Desktop alone would allow
    // nobody to replace the report and only the file's 0444 mode stands in the way.
    for (const fs::path& path : {home_, desktop_, report}) ASSERT_EQ(chown(path.c_str(), nobody, nobody), 0);
    user.emplace(nobody);
  }
  EXPECT_EQ(write("report.json", RawBody{'x'}).error(), "failed to open file at path: " + report.string() +
                                                            " with error: Permission denied (os error 13)");
  // Back to the original user before the checks that follow and before TearDown removes the
  // folder.
  user.reset();
  EXPECT_EQ(read_text(report), "kept");
  EXPECT_EQ(entry_names(desktop_), std::vector<std::string>{"report.json"});
}

TEST_F(Bridge, AnswersTheAppIdentity) {
  // Bodies are JSON texts, so the strings arrive in quotes.
  EXPECT_EQ(call("plugin:app|name").body, "\"Quorvel Checker\"");
  EXPECT_EQ(call("plugin:app|version").body, "\"0.8.0\"");
  EXPECT_EQ(call("plugin:app|identifier").body, "\"com.quorvel-checker.app\"");
}

TEST_F(Bridge, OpenerRefusesAddressesOutsideItsScope) {
  // A file URL, a javascript URL, the app's own qc address, a URL with a space and an ftp URL;
  // each refusal repeats the URL.
  for (auto url :
       {"file:///etc/passwd", "javascript:alert(1)", "qc://localhost/x", "https://a b", "ftp://x"}) {
    Reply reply = call("plugin:opener|open_url", nlohmann::json{{"url", url}});
    EXPECT_EQ(reply.error(), "Not allowed to open url " + std::string(url));
  }
}

TEST_F(Bridge, LogLinesReachListenersInOrderAndHostileTextStaysData) {
  // With no listener yet, the emit delivers nothing.
  app_->emit("log", to_json_string("lost: nobody listens yet"));
  main_thread_.run_all();
  EXPECT_TRUE(scripts_.empty());

  Reply listen = call("plugin:event|listen",
                      nlohmann::json{{"event", "log"}, {"target", {{"kind", "Any"}}}, {"handler", 7}});
  ASSERT_TRUE(listen.resolved) << listen.body;
  std::uint32_t event_id = nlohmann::json::parse(listen.body).get<std::uint32_t>();
  // A quote, a closing script tag, a backslash, a newline and U+2028 all have to stay inside the
  // delivered string.
  std::string hostile = "\"));alert(1);//</script>\\\n\u2028";
  app_->emit("log", to_json_string("first"));
  app_->emit("log", to_json_string(hostile));
  app_->emit("other", to_json_string("not for log"));
  app_->emit("bad name!", "1");
  // Only the two "log" emits match the listener; "other" has none, and "bad name!" produces no
  // script.
  main_thread_.run_all();
  ASSERT_EQ(scripts_.size(), 2u);
  EXPECT_EQ(scripts_[0], event_delivery_script(7, "log", event_id, to_json_string("first")));

  // The script is a call with one JSON string literal; decoding it gives back the event intact.
  const std::string& script = scripts_[1];
  auto open = script.find("(JSON.parse(");
  ASSERT_NE(open, std::string::npos);
  // Skips the 12 characters of "(JSON.parse(" and drops the two closing characters at the end,
  // leaving the string literal.
  std::string literal = script.substr(open + 12, script.size() - open - 14);
  // Parsed twice: the literal is a JSON string whose content is the envelope's JSON.
  auto envelope = nlohmann::json::parse(nlohmann::json::parse(literal).get<std::string>());
  EXPECT_EQ(envelope["handler"], 7);
  EXPECT_EQ(envelope["event"]["event"], "log");
  EXPECT_EQ(envelope["event"]["id"], event_id);
  EXPECT_EQ(envelope["event"]["payload"], hostile);

  EXPECT_TRUE(
      call("plugin:event|unlisten", nlohmann::json{{"event", "log"}, {"eventId", event_id}}).resolved);
  app_->emit("log", to_json_string("after unlisten"));
  main_thread_.run_all();
  // After unlisten the same emit adds no script.
  EXPECT_EQ(scripts_.size(), 2u);

  // An event name with a space and a negative handler are both refused.
  EXPECT_FALSE(call("plugin:event|listen", nlohmann::json{{"event", "lo g"}, {"handler", 1}}).resolved);
  EXPECT_FALSE(call("plugin:event|listen", nlohmann::json{{"event", "log"}, {"handler", -1}}).resolved);
}

// drop_listeners removes both listeners of "main" and leaves the one on "other", which still gets
// the next line.
TEST_F(Bridge, APageThatLoadsAgainLeavesNoListenerBehind) {
  std::vector<std::string> other_scripts;
  app_->events().attach_webview("other", [&](const std::string& script) { other_scripts.push_back(script); });
  ASSERT_TRUE(app_->events().listen("main", "log", 1).ok());
  ASSERT_TRUE(app_->events().listen("main", "log", 2).ok());
  ASSERT_TRUE(app_->events().listen("other", "log", 3).ok());

  app_->events().drop_listeners("main");
  app_->emit("log", to_json_string("after the reload"));
  main_thread_.run_all();
  EXPECT_TRUE(scripts_.empty());
  EXPECT_EQ(other_scripts.size(), 1u) << "another web view keeps its listeners";

  // The new page's own subscription works as before.
  Reply listen = call("plugin:event|listen", nlohmann::json{{"event", "log"}, {"handler", 4}});
  ASSERT_TRUE(listen.resolved) << listen.body;
  app_->emit("log", to_json_string("to the new page"));
  main_thread_.run_all();
  ASSERT_EQ(scripts_.size(), 1u);
  EXPECT_EQ(scripts_[0],
            event_delivery_script(4, "log", nlohmann::json::parse(listen.body).get<std::uint32_t>(),
                                  to_json_string("to the new page")));
}

// The first emit happens before the detach, yet running the queue afterwards still delivers
// nothing to "main"; a listen for a web view that went is refused by name.
TEST_F(Bridge, AWebViewThatWentGetsNoScriptEvenOneAlreadyPosted) {
  ASSERT_TRUE(app_->events().listen("main", "log", 1).ok());
  app_->emit("log", to_json_string("posted before the web view went"));
  app_->events().detach_webview("main");
  app_->emit("log", to_json_string("emitted after"));
  main_thread_.run_all();
  EXPECT_TRUE(scripts_.empty());
  EXPECT_EQ(call("plugin:event|listen", nlohmann::json{{"event", "log"}, {"handler", 2}}).error(),
            "webview not found: main");
}

TEST_F(Bridge, BodiesAreReadAsThePageSentThem) {
  ASSERT_TRUE(call("plugin:event|listen", nlohmann::json{{"event", "log"}, {"handler", 1}}).resolved);
  auto body = [](std::string_view type, const std::string& text) {
    // Parses the body by its content type the way the host reads a request.
    auto read = read_call_body(type, RawBody(text.begin(), text.end()));
    EXPECT_TRUE(read.ok()) << read.error();
    return read.ok() ? std::move(read.value()) : InvokeBody{};
  };
  Reply lone = call("plugin:event|emit", body("application/json", R"({"event":"log","payload":"a\ud800b"})"));
  ASSERT_TRUE(lone.resolved) << lone.body;
  main_thread_.run_all();
  ASSERT_EQ(scripts_.size(), 1u);
  EXPECT_NE(scripts_[0].find("a\uFFFDb"), std::string::npos) << scripts_[0];

  // "application/jsonfoo" is not a JSON type, so the body stays bytes and the command finds no
  // object.
  EXPECT_EQ(
      call("plugin:path|resolve_directory", body("application/jsonfoo", R"({"directory":18})")).error(),
      "invalid args `directory` for command `resolve_directory`: command arguments must be a JSON object");
  // The media type is matched without regard to case, and parameters after ";" are ignored.
  Reply parameters =
      call("plugin:path|resolve_directory", body("Application/JSON; charset=utf-8", R"({"directory":18})"));
  EXPECT_TRUE(parameters.resolved) << parameters.body;
  // A raw NUL ends no JSON text: what follows it is part of a body that is not JSON.
  EXPECT_EQ(
      call("plugin:path|resolve_directory",
           body("application/json", std::string("{\"directory\":18}\0x", 18)))
          .error(),
      "invalid args `directory` for command `resolve_directory`: command arguments must be a JSON object");
}

// The context the program starts from, down to its single 800x600 "main" window and its icon data.
TEST(Descriptor, HoldsEveryValue) {
  AppContext context = build_app_context();
  EXPECT_EQ(context.config.product_name, "Quorvel Checker");
  EXPECT_EQ(context.config.identifier, "com.quorvel-checker.app");
  EXPECT_EQ(context.package.version, (SemVer{0, 8, 0, "", ""}));
  EXPECT_EQ(context.package.authors, "you");
  EXPECT_EQ(context.package.crate_name, "velmar");
  ASSERT_EQ(context.config.windows.size(), 1u);
  const WindowConfig& window = context.config.windows[0];
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.title, "Quorvel Checker");
  EXPECT_EQ(window.url, "index.html");
  EXPECT_EQ(window.width, 800);
  EXPECT_EQ(window.height, 600);
  EXPECT_TRUE(window.resizable && window.decorations && window.visible && window.focus);
  EXPECT_FALSE(window.incognito || window.zoom_hotkeys_enabled || window.min_width || window.max_width);
  EXPECT_EQ(context.default_window_icon_rgba.size(), 1024u);
  EXPECT_EQ(context.config.bundle_icons.size(), 5u);
  EXPECT_TRUE(context.config.plugins.empty());
  EXPECT_EQ(kContextThreadName.size(), 32u);
}

TEST(SemVerAndPercent, ReadTheirInputs) {
  EXPECT_EQ(to_string(parse_semver("1.2.3-rc.1+b5").value()), "1.2.3-rc.1+b5");
  // An empty text, two parts, a leading zero, a letter and an empty part are all refused.
  for (auto bad : {"", "1.2", "01.2.3", "1.2.x", "1..3"}) EXPECT_FALSE(parse_semver(bad).ok()) << bad;
  // Valid escapes are decoded; %zz and the cut-off %4 are kept as they are.
  EXPECT_EQ(percent_decode("a%20b%2Fc%zz%4"), "a b/c%zz%4");
}

}  // namespace
}  // namespace qc
