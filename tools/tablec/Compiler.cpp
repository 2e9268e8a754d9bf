/*
 * Runs parser, layout and writer in turn, and compares two texts line by line.
 */
#include "tools/tablec/Compiler.h"

#include "tools/tablec/CsvWriter.h"

namespace tables {

CompileResult compileTable(std::string_view source, std::string_view file,
                           const ParseOptions& options) {
    ParseResult parsed = parseTable(source, file, options);
    CompileResult result;
    result.errors = std::move(parsed.errors);
    // Errors must be moved in first, since ok() reads them.
    if (result.ok()) result.csv = writeCsv(layOut(parsed.table));
    return result;
}

int firstDifferingLine(std::string_view a, std::string_view b) {
    if (a == b) return 0;
    int line = 1;
    // Counts the LFs in the shared start: "a\nb" and "a\nc" give 2.
    for (size_t i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i) {
        if (a[i] == '\n') ++line;
    }
    return line;
}

}  // namespace tables
