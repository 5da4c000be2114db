// Shell-style patterns of the access list: "*" matches any run of characters, except `separator`
// when one is given (so "$DESKTOP/*" names one entry of the folder, not the tree below it).
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace qc {

// A pattern put together from pieces: pattern text, where "*" is the wildcard, and literal text such
// as a folder's name, where every character stands for itself ("De*sk" names only "De*sk").
class GlobPattern {
 public:
  GlobPattern& pattern(std::string_view text);
  GlobPattern& literal(std::string_view text);
  bool matches(std::string_view text, std::optional<char> separator = std::nullopt) const;

 private:
  struct Token {
    char character;
    bool wildcard;
  };
  std::vector<Token> tokens_;
};

bool glob_match(std::string_view pattern, std::string_view text,
                std::optional<char> separator = std::nullopt);

}  // namespace qc
