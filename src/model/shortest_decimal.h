// Shortest round-trip decimal text of a binary floating-point number, placed as the answer requires:
// 0.0, 12.0, 12.5, 0.001, 1e-7, 1e13. Finite values only.
#pragma once

#include <string>

namespace qc {

void append_shortest_decimal(std::string& out, float value);
void append_shortest_decimal(std::string& out, double value);

}  // namespace qc
