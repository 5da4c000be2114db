// The access list and the scopes: who may call what, and which paths and addresses pass.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/app_context.h"
#include "host/acl.h"
#include "host/file_scope.h"
#include "host/glob_match.h"
#include "host/posix/xdg_user_dirs.h"
#include "host/uri_origin.h"

namespace qc {
namespace {

namespace fs = std::filesystem;

// The main window's authority lists 103 allowed commands across 11 plugins, none denied. Each
// command has exactly one grant, limited to the "main" window.
TEST(AccessList, HoldsTheResolvedCommandsAndScopes) {
  Authority authority = main_window_authority();
  EXPECT_EQ(authority.allowed.size(), 103u);
  EXPECT_TRUE(authority.denied.empty());
  std::set<std::string> plugins;
  for (const auto& [key, grants] : authority.allowed) {
    // The plugin is the part of the key before '|'; a key without one would be counted whole.
    plugins.insert(key.substr(0, key.find('|')));
    ASSERT_EQ(grants.size(), 1u);
    EXPECT_EQ(grants[0].windows, std::vector<std::string>{"main"});
  }
  EXPECT_EQ(plugins.size(), 11u);
  EXPECT_EQ(authority.global_scopes.at("fs").allow.at(1)["path"], "$DESKTOP/*");
  EXPECT_EQ(authority.global_scopes.at("opener").allow.size(), 4u);
}

// A command passes only when it is listed and called from the "main" window and webview with the
// third origin field true. A different window, a false third field, a case change, a trailing
// blank or an unlisted app command each get the same refusal text.
TEST(AccessList, AdmitsOnlyListedCommandsFromMainAndOwnContent) {
  Authority authority = main_window_authority();
  CallOrigin main{"main", "main", true};
  for (auto command : {"plugin:event|listen", "plugin:event|unlisten", "plugin:path|resolve_directory",
                       "plugin:fs|write_text_file"}) {
    EXPECT_TRUE(check_command_allowed(authority, command, main).ok()) << command;
  }
  struct Case {
    const char* command;
    CallOrigin origin;
  } refused[] = {
      {"plugin:window|close", main},
      {"plugin:fs|write_text_file", {"other", "other", true}},
      {"plugin:fs|write_text_file", {"main", "main", false}},
      {"plugin:FS|write_text_file", main},
      {"plugin:fs|write_text_file ", main},
      {"get_system_info", main},
  };
  for (const auto& c : refused) {
    auto result = check_command_allowed(authority, c.command, c.origin);
    ASSERT_FALSE(result.ok()) << c.command;
    EXPECT_EQ(result.error(), "Command " + std::string(c.command) + " not allowed by ACL");
  }
}

TEST(GlobMatch, StarStopsAtTheSeparatorOnlyWhenAsked) {
  EXPECT_TRUE(glob_match("https://*", "https://example.org/a/b"));
  EXPECT_FALSE(glob_match("https://*", "http://example.org"));
  EXPECT_TRUE(glob_match("/d/*", "/d/report.json", '/'));
  EXPECT_FALSE(glob_match("/d/*", "/d/sub/report.json", '/'));
  EXPECT_TRUE(glob_match("main", "main"));
  EXPECT_FALSE(glob_match("main", "main2"));
}

TEST(GlobMatch, LiteralPiecesMatchOnlyThemselves) {
  GlobPattern pattern;
  // A literal piece holding '*' and '?' matches just those characters, while the pattern piece
  // still stops at '/'.
  pattern.literal("/a*b?").pattern("/*");
  EXPECT_TRUE(pattern.matches("/a*b?/report.json", '/'));
  EXPECT_FALSE(pattern.matches("/aXYb?/report.json", '/'));
  EXPECT_FALSE(pattern.matches("/a*b?/sub/report.json", '/'));
}

class FsScope : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qc-scope-XXXXXX";
    root_ = fs::path(mkdtemp(pattern));
    desktop_ = root_ / "Desktop";
    fs::create_directories(desktop_ / "sub");
    fs::create_directory_symlink(root_, desktop_ / "up");
    // The link points at root/secret.txt, which is written on the next line, so it leads out of
    // the Desktop.
    fs::create_symlink(root_ / "secret.txt", desktop_ / "link.json");
    std::ofstream(root_ / "secret.txt") << "secret";
    scope_ = main_window_authority().global_scopes.at("fs");
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_, desktop_;
  Scope scope_;
};

// Double slashes, ".", "sub/.." and a trailing slash are normalised away, and a name not yet on
// disk is admitted. Each lands on the Desktop or a direct child of it.
TEST_F(FsScope, AdmitsTheDesktopAndEntriesDirectlyInIt) {
  std::string d = desktop_.string();
  for (std::string path :
       {d, d + "/report.json", d + "//report.json", d + "/./report.json", d + "/sub/../report.json",
        d + "/report.json/", d + "/.", d + "/new file ü.json"}) {
    auto resolved = resolve_in_fs_scope(scope_, path, desktop_);
    ASSERT_TRUE(resolved.ok()) << path << ": " << resolved.error();
    EXPECT_TRUE(resolved.value() == desktop_ || resolved.value().parent_path() == desktop_)
        << resolved.value();
  }
}

// Refused: climbs out through "..", entries one level too deep, symlinks that lead out, a sibling
// whose name starts with the Desktop's, a relative path, and the root. The error repeats the path
// as given.
TEST_F(FsScope, RefusesEveryEscape) {
  std::string d = desktop_.string();
  for (std::string path :
       {d + "/../secret.txt", d + "/..", d + "/sub/report.json", d + "/up/secret.txt", d + "/link.json",
        d + "/up/Desktop/../secret.txt", d + "x/report.json", d + "/sub/./../../x",
        root_.string() + "/secret.txt", std::string("relative/report.json"), std::string("/")}) {
    auto resolved = resolve_in_fs_scope(scope_, path, desktop_);
    ASSERT_FALSE(resolved.ok()) << path << " -> " << resolved.value();
    EXPECT_EQ(resolved.error(), "forbidden path: " + path);
  }
}

// A Desktop whose name holds pattern characters still admits only itself, never a look-alike.
TEST(FsScopeDesktopName, PatternCharactersInTheFolderNameAreLiteral) {
  char temporary[] = "/tmp/qc-scope-XXXXXX";
  const fs::path root(mkdtemp(temporary));
  const Scope scope = main_window_authority().global_scopes.at("fs");
  const struct {
    const char* desktop;
    const char* look_alike;
  } cases[] = {
      {"De*sk", "DeNOTMYDESKsk"}, {"De*sk", "Desk"},   {"*", "Desktop"},       {"De**sk", "Dexxsk"},
      {"De?sk", "DeXsk"},         {"De[sx]k", "Desk"}, {"De\\*sk", "De\\xsk"}, {"$DESKTOP", "$DESKTOPx"},
  };
  // The Desktop's own name never acts as a pattern. "De*sk" admits itself but not "DeNOTMYDESKsk"
  // or "Desk", and entries under "sub" stay one level too deep.
  for (const auto& c : cases) {
    const fs::path desktop = root / c.desktop;
    const fs::path look_alike = root / c.look_alike;
    fs::create_directories(desktop / "sub");
    fs::create_directories(look_alike);
    for (const fs::path& admitted : {desktop, desktop / "report.json"}) {
      EXPECT_TRUE(resolve_in_fs_scope(scope, admitted, desktop).ok()) << admitted;
    }
    for (const fs::path& refused :
         {look_alike / "report.json", look_alike, desktop / "sub" / "report.json"}) {
      auto resolved = resolve_in_fs_scope(scope, refused, desktop);
      EXPECT_FALSE(resolved.ok()) << c.desktop << ": " << refused;
    }
    // Both folders are removed before the next case because some names repeat, as "De*sk" does.
    fs::remove_all(desktop);
    fs::remove_all(look_alike);
  }
  fs::remove_all(root);
}

// Leading blanks and comment lines are skipped, $HOME is replaced by the given home, and a
// trailing slash is dropped. A value of just "$HOME/", an unquoted relative value or a missing key
// gives no folder.
TEST(XdgUserDirs, ReadsTheNamedFolder) {
  std::string_view text =
      "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n  XDG_DESKTOP_DIR=\"$HOME/Schreibtisch/\"\n"
      "XDG_MUSIC_DIR=\"/srv/music\"\nXDG_VIDEOS_DIR=\"$HOME/\"\nXDG_PICTURES_DIR=relative\n";
  EXPECT_EQ(xdg_user_dir(text, "DESKTOP", "/home/s"), "/home/s/Schreibtisch");
  EXPECT_EQ(xdg_user_dir(text, "MUSIC", "/home/s"), "/srv/music");
  EXPECT_EQ(xdg_user_dir(text, "VIDEOS", "/home/s"), std::nullopt);
  EXPECT_EQ(xdg_user_dir(text, "PICTURES", "/home/s"), std::nullopt);
  EXPECT_EQ(xdg_user_dir(text, "TEMPLATES", "/home/s"), std::nullopt);
}

// The scheme and host are lowercased, and the path, query and fragment are dropped. A host that
// only begins with localhost keeps its full name. User info, a scheme without an authority, or
// empty text gives an empty origin.
TEST(UriOrigin, ComparesSchemeAndAuthorityOnly) {
  EXPECT_EQ(uri_origin("qc://localhost/index.html"), "qc://localhost");
  EXPECT_EQ(uri_origin("QC://LocalHost"), "qc://localhost");
  EXPECT_EQ(uri_origin("qc://localhost?x#y"), "qc://localhost");
  EXPECT_EQ(uri_origin("qc://localhost.evil.org/"), "qc://localhost.evil.org");
  EXPECT_EQ(uri_origin("qc://localhost@evil.org/"), "");
  EXPECT_EQ(uri_origin("about:blank"), "");
  EXPECT_EQ(uri_origin(""), "");
}

}  // namespace
}  // namespace qc
