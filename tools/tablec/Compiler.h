#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/tablec/TableSource.h"

namespace tables {

struct CompileResult {
    std::string csv;  // empty when there are errors
    std::vector<Diagnostic> errors;
    bool ok() const { return errors.empty(); }
};

// Source text to CSV text, or the reasons it was refused.
CompileResult compileTable(std::string_view source, std::string_view file,
                           const ParseOptions& options = {});

// 1-based number of the first line (split at LF) where the two texts differ, 0 when equal.
int firstDifferingLine(std::string_view a, std::string_view b);

}  // namespace tables
