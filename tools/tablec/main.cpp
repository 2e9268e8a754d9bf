// tablec: compiles a script-table source (data/tables/*.tbl) into the CSV the game loads.
//
//   tablec SRC.tbl OUT.csv                 write OUT.csv
//   tablec --check SRC.tbl CSV [SRC CSV]…  fail when a committed CSV is not what SRC compiles to

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/tablec/Compiler.h"

namespace {

namespace fs = std::filesystem;

// An empty file comes back as an empty string, so nullopt is kept for one that can't be opened.
// Binary mode keeps line endings as they are on disk.
std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Compiles one source; prints its errors.
std::optional<std::string> compileFile(const fs::path& source) {
    const auto text = readFile(source);
    if (!text) {
        std::cerr << source.string() << ": error: cannot read the file\n";
        return std::nullopt;
    }
    tables::CompileResult result = tables::compileTable(*text, source.string());
    // Printed before the ok() test, so one run shows each error the compiler collected.
    for (const auto& error : result.errors) std::cerr << error.str() << '\n';
    if (!result.ok()) return std::nullopt;
    return std::move(result.csv);
}

// Compiles before touching the disk, so a source with errors leaves an existing output as it was.
int compile(const fs::path& source, const fs::path& output) {
    const auto csv = compileFile(source);
    if (!csv) return 1;
    std::error_code ec;
    // A bare "OUT.csv" has no parent to create. A failure here isn't tested: the open below then
    // fails and is reported at the flush.
    if (output.has_parent_path()) fs::create_directories(output.parent_path(), ec);
    // Written beside the target and renamed, so a failed run never leaves half a table behind.
    const fs::path temporary = output.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << *csv;
        // Flushing brings buffered write errors out before the rename; a stream that never opened
        // fails here too. The enclosing block closes the file before it is renamed.
        if (!out.flush()) {
            std::cerr << output.string() << ": error: cannot write the file\n";
            return 1;
        }
    }
    fs::rename(temporary, output, ec);
    if (ec) {
        std::cerr << output.string() << ": error: " << ec.message() << '\n';
        return 1;
    }
    return 0;
}

// Keeps going after a bad pair, so one run reports each stale or missing CSV; a single failure
// makes the final status 1.
int check(const std::vector<std::string>& pairs) {
    int status = 0;
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        const fs::path source = pairs[i];
        const fs::path committed = pairs[i + 1];
        const auto csv = compileFile(source);
        if (!csv) {
            status = 1;
            continue;
        }
        const auto existing = readFile(committed);
        if (!existing) {
            std::cerr << committed.string() << ": error: missing; run scripts/gen-tables.sh\n";
            status = 1;
        } else if (const int line = tables::firstDifferingLine(*csv, *existing); line != 0) {
            std::cerr << committed.string() << ":" << line << ": error: out of date with "
                      << source.string() << "; run scripts/gen-tables.sh\n";
            status = 1;
        }
    }
    return status;
}

// Returns 2, which tells a wrong command line from the 1 of a failed compile or check.
int usage() {
    std::cerr << "usage: tablec SRC.tbl OUT.csv\n"
                 "       tablec --check SRC.tbl EXISTING.csv [SRC.tbl EXISTING.csv ...]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--check") {
        args.erase(args.begin());
        // Files must come in pairs: "--check a.tbl a.csv b.tbl" leaves three arguments and gets
        // the usage text.
        if (args.empty() || args.size() % 2 != 0) return usage();
        return check(args);
    }
    if (args.size() != 2) return usage();
    return compile(args[0], args[1]);
}
