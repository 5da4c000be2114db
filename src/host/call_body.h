// How the bridge reads the body of a call: JSON when the page sent it as JSON, raw bytes otherwise.
// The text is checked before anything builds, copies, walks or prints a tree from it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/invoke_body.h"
#include "core/result.h"

namespace qc {

// Deeper than any page needs; copying, dumping or destroying a tree recurses once per level.
inline constexpr std::size_t kMaxCallJsonDepth = 512;

// "application/json" in any letter case, with blanks around it and optional parameters after ";"
// ("application/json; charset=utf-8"). "application/jsonfoo" is not JSON.
bool is_json_media_type(std::string_view content_type);

// The deepest nesting of arrays and objects in a JSON text, counted in one pass without recursion;
// brackets inside strings do not count. `[]` is 1, `[{}]` is 2, `5` is 0.
std::size_t json_nesting_depth(std::string_view text);

// Every \uD800..\uDFFF escape inside a string that is not a high surrogate directly followed by a
// low one becomes \uFFFD. JSON.stringify writes a lone surrogate of the page's text that way, and
// the JSON reader refuses it.
std::string replace_lone_surrogate_escapes(std::string_view text);

// The body as the commands get it: an empty JSON body is an empty object, one that is not JSON (also
// one with a raw NUL anywhere) is raw bytes. Fails with the call's rejection text when the JSON is
// nested too deep.
Result<InvokeBody> read_call_body(std::string_view content_type, RawBody bytes);

}  // namespace qc
