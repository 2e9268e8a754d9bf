/*
 * Checks where the data folder comes from: environment variables for the default, or a --data-dir
 * flag on the command line. Both are tables with one case per row. The environment belongs to the
 * whole process, so the rows change it through a guard that puts the old values back before the
 * next row runs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/DataDir.h"

namespace {

namespace fs = std::filesystem;
using platform::dataDirFromArgs;
using platform::defaultDataDir;

// Sets or unsets an environment variable for one scope.
class EnvVar {
  public:
    // An empty optional unsets the variable, while an empty string sets it to nothing; the table
    // needs both. The old value is copied before setenv, which may invalidate the pointer from
    // getenv. The name is kept as a bare pointer and must outlive the guard, as a string literal
    // does.
    EnvVar(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~EnvVar() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // A copy would restore the variable a second time, at some later point.
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DefaultDataDir, FollowsXdgThenHomeThenCurrentFolder) {
    const fs::path cwd = fs::current_path();
    struct Case {
        const char* name;
        std::optional<std::string> xdg, home;
        fs::path expected;
    };
    // A relative or empty XDG_DATA_HOME counts as unset. In the "home empty" row, "rel" is passed
    // over and the empty HOME as well, which leaves gentou-data in the current folder.
    const Case cases[] = {
        {"xdg absolute", "/xdg/data", "/home/alice", "/xdg/data/gentou"},
        {"xdg with trailing slash", "/xdg/data/", "/home/alice", "/xdg/data/gentou"},
        {"xdg unset", std::nullopt, "/home/alice", "/home/alice/.local/share/gentou"},
        {"xdg empty", "", "/home/alice", "/home/alice/.local/share/gentou"},
        {"xdg relative is ignored", "rel/data", "/home/alice", "/home/alice/.local/share/gentou"},
        {"nothing set", std::nullopt, std::nullopt, cwd / "gentou-data"},
        {"home empty", "rel", "", cwd / "gentou-data"},
        {"xdg without home", "/xdg", std::nullopt, "/xdg/gentou"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EnvVar xdg("XDG_DATA_HOME", c.xdg);
        EnvVar home("HOME", c.home);
        // Normalising works on the text alone, so none of these folders has to exist.
        EXPECT_EQ(defaultDataDir("gentou").lexically_normal(), c.expected.lexically_normal());
    }
}

TEST(DataDirFromArgs, ReadsBothFlagForms) {
    struct Case {
        std::vector<std::string> args;  // without the program name
        std::optional<fs::path> expected;
    };
    // The last usable value wins. A flag with an empty or missing value is ignored and leaves an
    // earlier one standing, as /kept shows. A following word that starts with a dash is not taken
    // as the value, the value may itself contain an equals sign, and a bare -- ends the options.
    const Case cases[] = {
        {{}, std::nullopt},
        {{"--data-dir", "/saves"}, "/saves"},
        {{"--data-dir=/saves"}, "/saves"},
        {{"--verbose", "--data-dir", "rel/saves", "--fullscreen"}, "rel/saves"},
        {{"--data-dir=/セーブ"}, "/セーブ"},
        {{"--data-dir=/with=equals"}, "/with=equals"},
        {{"--data-dir", "/first", "--data-dir=/second"}, "/second"},
        {{"--data-dir"}, std::nullopt},
        {{"--data-dir="}, std::nullopt},
        {{"--data-dir", ""}, std::nullopt},
        {{"--data-dir", "--verbose"}, std::nullopt},
        {{"--data-dir=/kept", "--data-dir"}, "/kept"},
        {{"--data-dirs=/x"}, std::nullopt},
        {{"-data-dir", "/x"}, std::nullopt},
        {{"--", "--data-dir", "/after"}, std::nullopt},
        {{"/saves"}, std::nullopt},
    };
    for (const auto& c : cases) {
        // argv points into these strings, so storage must not grow or change once the pointers are
        // taken.
        std::vector<std::string> storage{"gentou"};
        storage.insert(storage.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        std::string shown;
        for (auto& s : storage) {
            argv.push_back(s.data());
            shown += " '" + s + "'";
        }
        // As in main, argv ends with a null pointer that argc does not count.
        argv.push_back(nullptr);
        SCOPED_TRACE(shown);
        EXPECT_EQ(dataDirFromArgs(static_cast<int>(storage.size()), argv.data()), c.expected);
    }
}

TEST(DataDirFromArgs, ProgramNameIsNotAnOption) {
    char prog[] = "--data-dir=/x";
    char* argv[] = {prog, nullptr};
    EXPECT_EQ(dataDirFromArgs(1, argv), std::nullopt);
}

}  // namespace
