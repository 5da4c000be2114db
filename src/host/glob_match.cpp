/*
 * Matches text against patterns stored as tokens, each either one exact character or a wildcard.
 * Pattern text turns "*" into wildcards, while literal text never does. Matching tries the
 * shortest stretch for the latest wildcard and widens it only on a mismatch.
 */
#include "host/glob_match.h"

namespace qc {

GlobPattern& GlobPattern::pattern(std::string_view text) {
  for (char c : text) tokens_.push_back({c, c == '*'});
  return *this;
}

GlobPattern& GlobPattern::literal(std::string_view text) {
  for (char c : text) tokens_.push_back({c, false});
  return *this;
}

bool GlobPattern::matches(std::string_view text, std::optional<char> separator) const {
  // Iterative matcher with one back-track point: linear in practice, no recursion on hostile input.
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < tokens_.size() && tokens_[p].wildcard) {
      star = p++;
      mark = t;
    } else if (p < tokens_.size() && tokens_[p].character == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos && !(separator && text[mark] == *separator)) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < tokens_.size() && tokens_[p].wildcard) ++p;
  return p == tokens_.size();
}

bool glob_match(std::string_view pattern, std::string_view text, std::optional<char> separator) {
  return GlobPattern().pattern(pattern).matches(text, separator);
}

}  // namespace qc
