/*
 * Exercises a SQLite-backed key/value store, both through its own interface and through raw SQLite
 * connections that look at the file behind it. A test typically prepares a file at the fixture's
 * path, opens the store on it, writes, closes or disturbs it, and then compares three things: the
 * values read back, the file's contents and the warnings captured from the log. Closing matters: a
 * value proves to be on disk only once a second store or a raw connection reads it, so many tests
 * use inner scopes or reset() to end the first store. The captured log is shared by the whole
 * process, so it is cleared before the step whose warnings are counted. The last tests fork
 * writers and kill them, reading over a pipe which writes had returned before the kill.
 */
#include "engine/prefs.h"

#include "engine/log.h"
#include "engine/platform.h"
#include "engine/store_lock.h"
#include "temp_dir.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <thread>

namespace {

// "<file>.corrupt-YYYYMMDD-HHMMSS", and with `numbered` maybe "-N" after it.
bool corruptName(const std::string& name, const std::string& file, bool numbered) {
    const std::string head = file + ".corrupt-";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that doesn't scan the rest of the name.
    if (name.rfind(head, 0) != 0)
        return false;
    const std::string rest = name.substr(head.size());
    auto digits = [&](size_t from, size_t count) {
        return rest.size() >= from + count &&
               std::all_of(rest.begin() + from, rest.begin() + from + count, ::isdigit);
    };
    // What follows the head is YYYYMMDD-HHMMSS, 15 characters: digits at 0 to 7, the dash at 8,
    // digits at 9 to 14. The size is tested before rest[8] is read, so a short name is turned down
    // without reading past its end.
    if (!digits(0, 8) || rest.size() < 15 || rest[8] != '-' || !digits(9, 6))
        return false;
    if (rest.size() == 15)
        return true;
    // A counter needs at least one digit and nothing after it: "-1" gives 17 characters and checks
    // one digit at 16, while a bare "-" fails the size test and "-1x" fails the digit test.
    return numbered && rest[15] == '-' && rest.size() > 16 && digits(16, rest.size() - 16);
}

namespace fs = std::filesystem;
using engine::Prefs;

// A file that is missing or can't be opened reads as an empty string, with no failure reported
// here; callers compare the result with the bytes they expect.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, closed at the end of the statement, so the bytes have left its buffer
// when the function returns and the store can open the file at once.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The texts of the warnings captured since the last clearCaptured(), oldest first. Tests compare
// their number as well as their words, so a warning given twice fails them.
std::vector<std::string> warnings() {
    std::vector<std::string> out;
    for (const auto& line : engine::log::captured()) {
        if (line.level == engine::log::Level::Warning) {
            out.push_back(line.text);
        }
    }
    return out;
}

int mode(const std::string& path) {
    // Zeroed first, so that a failed stat gives mode 0 besides the test failure. stat follows
    // symbolic links: for a link this is the mode of the file it leads to.
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return static_cast<int>(st.st_mode & 0777);
}

// A raw SQLite connection, to look at the file as the sqlite3 shell would.
class RawDb {
public:
    // Creates the file when there is none, which databaseBytes relies on. A constructor can't use
    // the ASSERT macros, since they return a value-less result from the middle of it, hence
    // EXPECT.
    explicit RawDb(const std::string& path) {
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                  nullptr),
                  SQLITE_OK);
    }
    // SQLite refuses to close a connection that still has unfinalized statements, so rows()
    // finalizes its own. A RawDb used as a temporary is closed at the end of its statement, before
    // the next line looks at the file.
    ~RawDb() { sqlite3_close(db_); }

    // Runs one or more statements separated by semicolons. SQLite allocates the error text, so it
    // must be given back with sqlite3_free, which accepts null when nothing went wrong.
    void exec(const std::string& sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << sql << ": " << (error ? error : "");
        sqlite3_free(error);
    }

    // Each row's columns as text, joined by '|', one row per entry.
    std::vector<std::string> rows(const std::string& sql) {
        std::vector<std::string> out;
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr), SQLITE_OK)
            << sql << ": " << sqlite3_errmsg(db_);
        // When the SQL doesn't compile, s stays null: the loop is skipped and the caller gets no
        // rows beside the reported failure.
        while (s && sqlite3_step(s) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                if (i)
                    row += '|';
                // A NULL column can't be told here from the text "NULL", and a text with a NUL
                // byte is cut at it, because the column is read as a C string. An integer 3 and a
                // text '3' look alike too, so a query that cares asks for typeof.
                row += text ? text : "NULL";
            }
            out.push_back(row);
        }
        sqlite3_finalize(s);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

class PrefsTest : public testsupport::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        path_ = path("prefs.db");
        // Lines captured by earlier tests of the same process would otherwise be counted by
        // warnings().
        engine::log::clearCaptured();
    }

    // The bytes of a database made by fill, in rollback-journal mode so that the file is whole.
    std::string databaseBytes(const std::function<void(RawDb&)>& fill) {
        const std::string scratch = dir + "/scratch.db";
        {
            // The connection lives in its own block so that it is closed, with its work on disk,
            // before the file is read and removed.
            RawDb db(scratch);
            fill(db);
        }
        std::string bytes = readBytes(scratch);
        fs::remove(scratch);
        return bytes;
    }

    // The bytes of a store of ours with a few pages of values; indexPage gets the page that
    // holds the index of its keys.
    std::string storeBytes(int* indexPage = nullptr) {
        const std::string scratch = dir + "/scratch.db";
        {
            auto prefs = Prefs::open(scratch);
            // 200 values of 100 bytes are 20,000 bytes, more than four pages of 4096, so a file
            // cut in half really loses pages that hold data.
            for (int i = 0; i < 200; ++i) {
                prefs->setString(fmt::format("k{}", i), std::string(100, 'x'));
            }
        }
        if (indexPage) {
            // The TEXT primary key makes SQLite keep an automatic index, the one index in this
            // schema. Its rootpage is a page number counted from 1. The store above is closed by
            // now, so the raw connection sees the finished file.
            RawDb raw(scratch);
            *indexPage = std::stoi(
                raw.rows("SELECT rootpage FROM sqlite_schema WHERE type = 'index'").at(0));
            // The caller turns the page number into a byte offset using 4096, which would hit the
            // wrong place with another page size.
            EXPECT_EQ(raw.rows("PRAGMA page_size"), std::vector<std::string>{"4096"});
        }
        std::string bytes = readBytes(scratch);
        fs::remove(scratch);
        return bytes;
    }

    // Files in the test folder whose name says they were moved aside, without the log files
    // that went along.
    std::vector<std::string> movedAside() {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            // A file moved aside may take its -wal and -shm along under the same new name. Leaving
            // them out makes one move count as one entry.
            if (name.find(".corrupt-") != std::string::npos && !name.ends_with("-wal") &&
                !name.ends_with("-shm")) {
                out.push_back(entry.path().string());
            }
        }
        // Directory order is unspecified; sorting gives the callers a stable list.
        std::sort(out.begin(), out.end());
        return out;
    }

    // Where most tests put their store. SetUp only builds the name, so the file doesn't exist
    // until a test makes it.
    std::string path_;
};

// A value of the other type counts as present but reads as the default: "text" has hasKey true,
// getString "x" and getInt 7. Presence alone therefore doesn't tell that a getter will return the
// stored value.
TEST_F(PrefsTest, MissingKeysAndWrongTypesReadAsTheDefault) {
    auto prefs = Prefs::open(":memory:");
    prefs->setInt("number", 5);
    prefs->setString("text", "x");
    struct Case {
        const char* key;
        int expectedInt;
        const char* expectedText;
        bool present;
    };
    const Case cases[] = {
        {"number", 5, "def", true},
        {"text", 7, "x", true},
        {"missing", 7, "def", false},
        {"Number", 7, "def", false},  // keys keep their letter case
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(prefs->getInt(c.key, 7), c.expectedInt);
        EXPECT_EQ(prefs->getString(c.key, "def"), c.expectedText);
        EXPECT_EQ(prefs->hasKey(c.key), c.present);
    }
    EXPECT_EQ(prefs->getInt("missing"), 0);
}

TEST_F(PrefsTest, ValuesSurviveReopening) {
    // The length is passed because a string built from the literal alone would stop at the NUL and
    // hold just "a".
    const std::string withNul("a\0b", 3);
    {
        auto prefs = Prefs::open(path_);
        prefs->setInt("min", INT_MIN);
        prefs->setInt("max", INT_MAX);
        prefs->setString("empty", "");
        prefs->setString("unicode", "día ✓");
        prefs->setString("nul", withNul);
        prefs->setString("", "empty key");
        prefs->setInt("changed", 1);
        prefs->setInt("changed", 2);
        prefs->setInt("retyped", 1);
        prefs->setString("retyped", "now text");
        prefs->setInt("deleted", 1);
        prefs->deleteKey("deleted");
        // Deleting a key that doesn't exist must be harmless and quiet; the check for no warnings
        // at the end covers it.
        prefs->deleteKey("never there");
    }
    auto prefs = Prefs::open(path_);
    EXPECT_EQ(prefs->getInt("min"), INT_MIN);
    EXPECT_EQ(prefs->getInt("max"), INT_MAX);
    EXPECT_TRUE(prefs->hasKey("empty"));
    EXPECT_EQ(prefs->getString("empty", "def"), "");
    EXPECT_EQ(prefs->getString("unicode", ""), "día ✓");
    EXPECT_EQ(prefs->getString("nul", ""), withNul);
    EXPECT_EQ(prefs->getString("", ""), "empty key");
    EXPECT_EQ(prefs->getInt("changed"), 2);
    EXPECT_EQ(prefs->getString("retyped", ""), "now text");
    EXPECT_FALSE(prefs->hasKey("deleted"));
    // Nine different keys were set and one of them deleted. Setting a key twice, even with another
    // type, replaces its row instead of adding one.
    EXPECT_EQ(prefs->entries().size(), 8u);
    EXPECT_EQ(warnings(), std::vector<std::string>{});
}

TEST_F(PrefsTest, FileHoldsThePlainTableWithPrivateModes) {
    // Neither a nor b exists yet, so opening the store has to make both folders, and each must be
    // closed to other users, not only the last.
    const std::string nested = dir + "/a/b/prefs.db";
    auto prefs = Prefs::open(nested);
    prefs->setInt("n", 3);
    prefs->setString("s", "3");
    EXPECT_EQ(mode(dir + "/a"), 0700);
    EXPECT_EQ(mode(dir + "/a/b"), 0700);
    EXPECT_EQ(mode(nested), 0600);
    EXPECT_EQ(mode(nested + "-wal"), 0600);

    // The store is still open here, so this second connection reads the rows through the log and
    // the -wal file checked above still exists.
    RawDb raw(nested);
    EXPECT_EQ(raw.rows("SELECT sql FROM sqlite_schema WHERE name = 'prefs'"),
              std::vector<std::string>{
                  "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL)"});
    EXPECT_EQ(raw.rows("SELECT key, typeof(value), value FROM prefs ORDER BY key"),
              (std::vector<std::string>{"n|integer|3", "s|text|3"}));
    EXPECT_EQ(raw.rows("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
}

TEST_F(PrefsTest, ValuesMendedByHandOfOtherTypesReadAsTheDefault) {
    Prefs::open(path_)->setInt("ok", 3);
    {
        // 2147483648 and -2147483649 are each one step outside the range of a 32-bit int. SQLite
        // stores them without complaint, so the range has to be checked when they are read.
        RawDb raw(path_);
        raw.exec(
            "INSERT INTO prefs VALUES ('real', 1.5), ('blob', x'00ff'), ('big', 2147483648), "
            "('small', -2147483649), ('text', 'hi'), (x'6b6579', 1), "
            "(CAST(x'6d69ef' AS TEXT), 1), (CAST(x'6d6992' AS TEXT), 2), "
            "(CAST(x'c0af' AS TEXT), 3), (CAST(x'eda080' AS TEXT), 4), ('ñandú🏃', 5)");
    }
    auto prefs = Prefs::open(path_);
    EXPECT_EQ(prefs->getInt("ok"), 3);
    EXPECT_EQ(prefs->getString("text", ""), "hi");
    EXPECT_EQ(prefs->getInt("ñandú🏃"), 5);
    // Not UTF-8: a cut sequence, a stray continuation byte, an overlong '/', a surrogate.
    for (const char* key :
         {"real", "blob", "big", "small", "key", "mi\xef", "mi\x92", "\xc0\xaf", "\xed\xa0\x80"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(prefs->getInt(key, 9), 9);
        EXPECT_EQ(prefs->getString(key, "def"), "def");
    }
    // Just "ok", "text" and the last key inserted are left: entries() and toJson() skip the rows
    // that the getters treat as absent. Such rows don't make the file corrupt, so it stays in
    // place.
    EXPECT_EQ(prefs->entries().size(), 3u);
    EXPECT_EQ(nlohmann::json::parse(prefs->toJson()).size(), 3u);
    EXPECT_EQ(movedAside(), std::vector<std::string>{});

    // Writing such a key replaces the value by one of ours.
    prefs->setInt("real", 2);
    // Closes the store first, so the value read next comes from the file and not from this
    // object's memory.
    prefs.reset();
    EXPECT_EQ(Prefs::open(path_)->getInt("real"), 2);
}

TEST_F(PrefsTest, EntriesAndJsonDump) {
    auto prefs = Prefs::open(":memory:");
    prefs->setInt("b", -2);
    prefs->setString("a", "say \"hi\"");
    prefs->setString("c", "\xff");  // not UTF-8, as the sqlite3 shell can write
    // Entries come back sorted by key, not in the order of writing: b, a, c were set and a, b, c
    // are expected.
    const auto entries = prefs->entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], (std::pair<std::string, Prefs::Value>{"a", "say \"hi\""}));
    EXPECT_EQ(entries[1], (std::pair<std::string, Prefs::Value>{"b", -2}));
    EXPECT_EQ(entries[2].first, "c");

    const auto json = nlohmann::json::parse(prefs->toJson());
    // JSON must be valid UTF-8, so the stray byte is dumped as U+FFFD, which is the three bytes EF
    // BF BD. The entry itself is kept, unlike one whose key isn't UTF-8.
    EXPECT_EQ(json, nlohmann::json({{"a", "say \"hi\""}, {"b", -2}, {"c", "\xEF\xBF\xBD"}}));
    EXPECT_TRUE(json["b"].is_number_integer());
    EXPECT_EQ(Prefs::open(":memory:")->toJson(), "{}");
}

TEST_F(PrefsTest, CheckpointFoldsTheLogIntoTheFile) {
    // Enough writes to pass SQLite's own checkpoint threshold, which must stay off.
    constexpr int count = 1200;
    auto prefs = Prefs::open(path_);
    for (int i = 0; i < count; ++i) {
        // Each write is a transaction of its own and adds at least one page to the log. By default
        // SQLite checkpoints once the log reaches 1000 pages, so 1200 writes would trigger it if
        // it were left on.
        prefs->setInt(fmt::format("k{}", i), i);
    }
    // What the file holds without its log: a copy of the file alone.
    auto keysInFileAlone = [&] {
        const std::string copy = dir + "/copy.db";
        fs::copy_file(path_, copy, fs::copy_options::overwrite_existing);
        // A log lying beside the copy would be read together with it, and the count would no
        // longer be that of the file alone.
        fs::remove(copy + "-wal");
        RawDb raw(copy);
        // Before the first checkpoint even the table may exist in the log alone. Counting its rows
        // would then fail to compile, so its presence is asked first and absence counts as 0 keys.
        const auto tables = raw.rows("SELECT count(*) FROM sqlite_schema WHERE name = 'prefs'");
        return tables == std::vector<std::string>{"1"}
                   ? std::stoi(raw.rows("SELECT count(*) FROM prefs").at(0))
                   : 0;
    };
    EXPECT_EQ(keysInFileAlone(), 0);
    prefs->checkpoint();
    EXPECT_EQ(keysInFileAlone(), count);
    // The checkpoint must also cut the log to nothing, not just copy its pages into the file: an
    // ordinary SQLite checkpoint leaves the log at its size for reuse.
    EXPECT_EQ(fs::file_size(path_ + "-wal"), 0u);
}

TEST_F(PrefsTest, DefaultPathIsInTheUsersDataFolder) {
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied because the pointer from getenv may no longer be valid once the variable is changed.
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
    std::string why;
    const std::string folder = engine::userDataFolder(why);
    const std::string path = Prefs::defaultPath(folder, why);
    if (old) {
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
    EXPECT_EQ(path, dir + "/Underrun/Underrun/prefs.db");
    EXPECT_EQ(mode(dir + "/Underrun/Underrun"), 0700);
}

// An environment for the per-user folder: "$T" in a value stands for the test's folder, and null
// leaves the variable unset.
struct FolderCase {
    const char* name;
    const char* xdgDataHome;
    const char* home;
    const char* folder;  // under the test's folder, or null when none may be used
};

// GoogleTest finds this by its name and argument types and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo(const FolderCase& c, std::ostream* out) {
    *out << c.name;
}

class DataFolderTest : public testsupport::TempDirTest,
                       public ::testing::WithParamInterface<FolderCase> {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            // An unset variable is kept as nullopt and so stays distinct from one set to an empty
            // text; TearDown restores either state exactly.
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        cwd_ = fs::current_path();
        // A relative base would be taken from here.
        fs::current_path(dir);
    }
    // Leaves the test's folder before the base class tears down, so that the process isn't left
    // standing in a folder that may be gone.
    void TearDown() override {
        fs::current_path(cwd_);
        for (const auto& [name, value] : saved_) {
            set(name.c_str(), value ? value->c_str() : nullptr);
        }
        TempDirTest::TearDown();
    }
    // Replaces the first "$T" only: with the test's folder at /tmp/t, "$T/data" becomes
    // /tmp/t/data. A value without it is used as it is, so "home" stays a relative path.
    void set(const char* name, const char* value) {
        if (!value) {
            ::unsetenv(name);
            return;
        }
        std::string text = value;
        if (const size_t at = text.find("$T"); at != std::string::npos) {
            text.replace(at, 2, dir);
        }
        ::setenv(name, text.c_str(), 1);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    fs::path cwd_;
};

TEST_P(DataFolderTest, IsMadeOnlyFromAnAbsoluteBase) {
    const FolderCase& c = GetParam();
    set("XDG_DATA_HOME", c.xdgDataHome);
    set("HOME", c.home);
    std::string why;
    // With false the folder is worked out but not made. The result must still equal that of the
    // later call that makes it, and be empty in the cases where no folder may be used.
    const std::string unmade = engine::userDataFolder(why, false);
    EXPECT_TRUE(fs::is_empty(dir)) << "asked not to make it";
    const std::string folder = engine::userDataFolder(why);
    if (c.folder) {
        EXPECT_EQ(unmade, folder);
        EXPECT_EQ(folder, dir + c.folder);
        EXPECT_EQ(mode(folder), 0700);
        return;
    }
    // An unusable XDG_DATA_HOME doesn't fall back to HOME: the cases with a relative or empty one
    // have a good HOME and still expect no folder, with a reason in why.
    EXPECT_EQ(unmade, "");
    EXPECT_EQ(folder, "");
    EXPECT_NE(why, "");
    EXPECT_TRUE(fs::is_empty(dir)) << "a relative base was used";
    // Drops whatever the two calls above may have logged, so the one warning counted below belongs
    // to defaultPath.
    engine::log::clearCaptured();
    EXPECT_EQ(Prefs::defaultPath(folder, why), ":memory:");
    EXPECT_EQ(warnings().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, DataFolderTest,
    ::testing::Values(FolderCase{"Home", nullptr, "$T", "/.local/share/Underrun/Underrun/"},
                      FolderCase{"HomeWithSlash", nullptr, "$T/",
                                 "/.local/share/Underrun/Underrun/"},
                      FolderCase{"XdgDataHome", "$T/data", "/nowhere", "/data/Underrun/Underrun/"},
                      FolderCase{"EmptyHome", nullptr, "", nullptr},
                      FolderCase{"RelativeHome", nullptr, "home", nullptr},
                      FolderCase{"RelativeXdgDataHome", "data", "$T", nullptr},
                      FolderCase{"EmptyXdgDataHome", "", "$T", nullptr},
                      FolderCase{"NeitherSet", nullptr, nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsTest, NoStoreIsMadeThroughADanglingLink) {
    // The link's target is deliberately not created. Opening for writing through such a link would
    // normally make a file wherever it points; the store has to work from memory instead.
    const std::string target = path("elsewhere.db");
    fs::create_symlink(target, path_);
    {
        auto prefs = Prefs::open(path_);
        prefs->setInt("HighScore", 5);
        EXPECT_EQ(prefs->getInt("HighScore"), 5);
    }
    // symlink_status looks at the name itself without following it, so anything at all left at the
    // target's name would be noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << "made through the link";
    EXPECT_TRUE(fs::is_symlink(path_));
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_NE(warnings()[0].find("symbolic link"), std::string::npos) << warnings()[0];
}

TEST_F(PrefsTest, ALinkToAStoreStillLeadsToIt) {
    const std::string target = path("elsewhere.db");
    Prefs::open(target)->setInt("HighScore", 5);
    fs::create_symlink(target, path_);
    EXPECT_EQ(Prefs::open(path_)->getInt("HighScore"), 5);
    EXPECT_EQ(mode(target), 0600);
    EXPECT_EQ(warnings(), std::vector<std::string>{});
}

// A path is only ever a path: a name SQLite would read as a URI is a file of that name.
TEST_F(PrefsTest, ANameLikeAUriIsAFileOfThatName) {
    const fs::path back = fs::current_path();
    // The name must be relative to begin with "file:", so the test works from inside its folder
    // and goes back afterwards.
    fs::current_path(dir);
    {
        auto prefs = Prefs::open("file:x.db?mode=memory");
        prefs->setInt("HighScore", 7);
        EXPECT_EQ(warnings(), std::vector<std::string>{});
    }
    // Had the name been taken as a URI with mode=memory, the 7 would have vanished when the first
    // store closed.
    EXPECT_EQ(Prefs::open("file:x.db?mode=memory")->getInt("HighScore"), 7);
    fs::current_path(back);
    EXPECT_EQ(RawDb(path("file:x.db?mode=memory")).rows("SELECT value FROM prefs"),
              std::vector<std::string>{"7"});
}

// A store holding more than the game's table (a trigger, an index on an expression, a view, a
// table of its own) is read and never written: its objects would run on every write.
TEST_F(PrefsTest, AStoreWithOtherSchemaObjectsIsReadAndNotWritten) {
    const struct {
        const char* name;
        const char* sql;
    } cases[] = {
        {"trigger",
         "CREATE TABLE junk (x); CREATE TRIGGER grow AFTER UPDATE ON prefs BEGIN INSERT INTO junk "
         "VALUES (randomblob(100000)); END"},
        {"index", "CREATE INDEX heavy ON prefs (length(zeroblob(100000) || value))"},
        {"view", "CREATE VIEW seen AS SELECT key FROM prefs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh store, as the object added by the previous one would
        // otherwise still be in the schema.
        fs::remove(path_);
        Prefs::open(path_)->setInt("HighScore", 5);
        RawDb(path_).exec(c.sql);
        // Taken after the raw connection has closed, so the bytes already include the added
        // object. Any write by the store from here on would show as a difference.
        const std::string before = readBytes(path_);
        engine::log::clearCaptured();
        {
            auto prefs = Prefs::open(path_);
            EXPECT_EQ(prefs->getInt("HighScore"), 5);
            prefs->setInt("HighScore", 6);
            prefs->setInt("VecesPerdido", 1);
            // The new value is served from memory while the file keeps 5; notice() has to name the
            // file, so the player can be told that the values aren't being saved.
            EXPECT_EQ(prefs->getInt("HighScore"), 6);
            EXPECT_NE(prefs->notice().find(path_), std::string::npos) << prefs->notice();
        }
        const auto warned = warnings();
        ASSERT_EQ(warned.size(), 1u);
        EXPECT_EQ(warned[0].rfind(
                      "prefs: cannot use " + path_ + " (it holds more than the game's table: ", 0),
                  0u)
            << warned[0];
        EXPECT_NE(warned[0].find(std::string(c.name) + " "), std::string::npos) << warned[0];
        EXPECT_EQ(readBytes(path_), before);
        EXPECT_EQ(movedAside(), std::vector<std::string>{});
    }
}

// The file taken from under the game while it plays: deleted, replaced (another store renamed
// over it), or cut to nothing. The next write notices, warns once, and writes the whole saved
// state to the file at the path; the lock follows it there.
TEST_F(PrefsTest, AStoreChangedUnderTheGameGetsTheWholeStateBack) {
    const struct {
        // name labels the case in a failure; what is the wording the warning must use for it.
        const char *name, *what;
        std::function<void(const std::string&)> change;
    } cases[] = {
        {"deleted", "deleted", [](const std::string& p) { fs::remove(p); }},
        {"replaced", "replaced",
         [this](const std::string& p) {
             {
                 // The other store is closed before the rename, so its row is in the file that
                 // lands on the path and no log of its own is needed.
                 RawDb other(path("other.db"));
                 other.exec(
                     "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL);"
                     "INSERT INTO prefs VALUES ('Other', 9)");
             }
             fs::rename(path("other.db"), p);
         }},
        {"truncated", "cut short", [](const std::string& p) { fs::resize_file(p, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* suffix : {"", "-wal", "-shm"}) {
            // A log left by the previous case belongs to another file and must not be paired with
            // the new one.
            fs::remove(path_ + suffix);
        }
        engine::log::clearCaptured();
        {
            // Declared before the store, which is given its address: locals are destroyed in
            // reverse order, so the lock outlives the store using it.
            engine::StoreLock lock;
            std::string error;
            ASSERT_EQ(lock.acquire(path_, error), engine::StoreLock::Result::Held);
            auto prefs = Prefs::open(path_, &lock);
            prefs->setInt("HighScore", 163);
            prefs->setString("Skin", "ninja");
            // Puts HighScore and Skin into the file, while the VecesPerdido written next is still
            // in the log alone. The restored state must contain both kinds.
            prefs->checkpoint();
            prefs->setInt("VecesPerdido", 4);
            c.change(path_);
            // The write that meets the changed file. It has to restore the earlier keys as well as
            // store its own; the write after it goes to the new file without a second warning.
            prefs->setInt("VecesPerdido", 5);
            prefs->setInt("Monedas", 12);
            // The file there now is the one locked: no second game shares it.
            engine::StoreLock second;
            EXPECT_EQ(second.acquire(path_, error), engine::StoreLock::Result::InUse);
            EXPECT_EQ(prefs->pendingWrites(), 0u);
        }
        const auto warned = warnings();
        ASSERT_EQ(warned.size(), 1u) << (warned.empty() ? "" : warned[1]);
        EXPECT_EQ(warned[0], "prefs: " + path_ + " was " + c.what +
                                 " while the game ran; the whole saved state is written to it "
                                 "again");
        // The state is replaced, not merged: the Other row of the store renamed over the path is
        // gone, and VecesPerdido has the last value written, 5.
        EXPECT_EQ(RawDb(path_).rows("SELECT key, value FROM prefs ORDER BY key"),
                  (std::vector<std::string>{"HighScore|163", "Monedas|12", "Skin|ninja",
                                            "VecesPerdido|5"}));
        EXPECT_EQ(RawDb(path_).rows("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
        EXPECT_EQ(movedAside(), std::vector<std::string>{});
    }
}

// Declared ahead because the two types need each other: a case's function takes the fixture, and
// the fixture is parameterized by the case.
class CorruptFileTest;

struct CorruptCase {
    const char* name;
    // A function and not ready bytes, because the cases are listed before any test has a folder in
    // which to build a database.
    std::function<std::string(CorruptFileTest&)> bytes;
    std::string walBytes;  // a log left beside the file, when not empty
};

void PrintTo(const CorruptCase& c, std::ostream* out) {
    *out << c.name;
}

// The using lines make the protected helpers of the base public, so that the lambdas in the list
// of cases can call them on the fixture.
class CorruptFileTest : public PrefsTest, public ::testing::WithParamInterface<CorruptCase> {
public:
    using PrefsTest::databaseBytes;
    using PrefsTest::storeBytes;
};

TEST_P(CorruptFileTest, IsMovedAsideAndReplaced) {
    const std::string old = GetParam().bytes(*this);
    writeBytes(path_, old);
    if (!GetParam().walBytes.empty()) {
        writeBytes(path_ + "-wal", GetParam().walBytes);
    }

    auto prefs = Prefs::open(path_);
    const auto moved = movedAside();
    ASSERT_EQ(moved.size(), 1u);
    const std::string target = moved[0];
    // No counter is allowed here: the folder holds no earlier copy, so the plain time stamp is
    // free.
    EXPECT_TRUE(corruptName(fs::path(target).filename().string(), "prefs.db", false)) << target;
    // The damaged file is kept byte for byte, and so is its log, whose name follows the new one.
    // Nothing is repaired or rewritten in the copy.
    EXPECT_EQ(readBytes(target), old);
    if (!GetParam().walBytes.empty()) {
        EXPECT_EQ(readBytes(target + "-wal"), GetParam().walBytes);
    }
    const auto warned = warnings();
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_NE(warned[0].find(target), std::string::npos) << warned[0];

    prefs->setInt("n", 1);
    prefs.reset();
    EXPECT_EQ(Prefs::open(path_)->getInt("n"), 1);
    // Still the one warning from the first opening, so the new store left in place opens quietly.
    EXPECT_EQ(warnings().size(), 1u);
}

std::string randomBytes(size_t size) {
    // The fixed seed gives the same bytes on every call and every run, so a failure can be
    // repeated. A shorter result is the beginning of a longer one.
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random());
    }
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Prefs, CorruptFileTest,
    ::testing::Values(
        CorruptCase{"RandomBytes", [](CorruptFileTest&) { return randomBytes(5000); }, ""},
        CorruptCase{"RandomBytesWithALog", [](CorruptFileTest&) { return randomBytes(5000); },
                    randomBytes(3000)},
        CorruptCase{"TruncatedStore",
                    [](CorruptFileTest& t) {
                        const std::string bytes = t.storeBytes();
                        // The database's own header still describes the full length, so the half
                        // that is left doesn't agree with itself.
                        return bytes.substr(0, bytes.size() / 2);
                    },
                    ""},
        // The table reads well; only the index of its keys is damaged.
        CorruptCase{"DamagedKeyIndex",
                    [](CorruptFileTest& t) {
                        int indexPage = 0;
                        std::string bytes = t.storeBytes(&indexPage);
                        // Pages count from 1, so page 3 would start at byte 8192. Exactly one page
                        // is exchanged for another 4096 bytes, which keeps the file's length and
                        // the place of every other page.
                        bytes.replace((indexPage - 1) * 4096, 4096, randomBytes(4096));
                        return bytes;
                    },
                    ""},
        CorruptCase{"AnotherProgramsDatabase",
                    [](CorruptFileTest& t) {
                        // A sound SQLite database, but without the game's table. It gets the same
                        // treatment as a damaged one: kept under another name, not written into.
                        return t.databaseBytes([](RawDb& db) {
                            db.exec("CREATE TABLE scores (name TEXT, points INTEGER)");
                            db.exec("INSERT INTO scores VALUES ('ana', 12)");
                        });
                    },
                    ""},
        CorruptCase{"PrefsTableOfAnotherShape",
                    [](CorruptFileTest& t) {
                        return t.databaseBytes([](RawDb& db) {
                            // The table's name alone isn't enough to accept the file; its columns
                            // have to be the expected ones too.
                            db.exec("CREATE TABLE prefs (key TEXT, value TEXT, changed INTEGER)");
                            db.exec("INSERT INTO prefs VALUES ('HighScore', '5', 0)");
                        });
                    },
                    ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsTest, MovingAsideNeverOverwritesAnEarlierCopy) {
    // Names for this second and the next are taken, so the move needs a counter.
    std::vector<std::string> taken;
    // Takes two stamps, t and t + 1, in case the clock passes to the next second before the store
    // is opened.
    for (std::time_t t = std::time(nullptr), end = t + 2; t < end; ++t) {
        std::tm local{};
        localtime_r(&t, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        taken.push_back(path_ + ".corrupt-" + stamp);
        writeBytes(taken.back(), "earlier");
    }
    writeBytes(path_, "not a database");
    Prefs::open(path_);
    for (const auto& name : taken) {
        EXPECT_EQ(readBytes(name), "earlier") << name;
    }
    const auto moved = movedAside();
    // The two earlier copies and the new one. If a name had been reused there would be fewer.
    ASSERT_EQ(moved.size(), 3u);
    const auto it = std::find_if(moved.begin(), moved.end(),
                                 [](const auto& m) { return readBytes(m) == "not a database"; });
    ASSERT_NE(it, moved.end());
    // movedAside gives full paths, so the whole path_ is the expected head here, where the corrupt
    // file test compares bare file names.
    EXPECT_TRUE(corruptName(*it, path_, true)) << *it;
}

TEST_F(PrefsTest, UnusablePathFallsBackToMemory) {
    writeBytes(dir + "/file", "a file, not a folder");
    fs::create_directory(dir + "/folder");
    // Two ways a path can't be used: its parent is a file, and the path itself is a folder.
    // Neither is corruption, so nothing is moved aside and both are found unchanged afterwards.
    for (const std::string& path : {dir + "/file/prefs.db", dir + "/folder"}) {
        SCOPED_TRACE(path);
        engine::log::clearCaptured();
        auto prefs = Prefs::open(path);
        prefs->setInt("n", 4);
        EXPECT_EQ(prefs->getInt("n"), 4);
        const auto warned = warnings();
        ASSERT_EQ(warned.size(), 1u);
        EXPECT_NE(warned[0].find(path), std::string::npos) << warned[0];
        EXPECT_NE(warned[0].find("memory"), std::string::npos) << warned[0];
    }
    EXPECT_TRUE(fs::is_directory(dir + "/folder"));
    EXPECT_EQ(readBytes(dir + "/file"), "a file, not a folder");
    EXPECT_EQ(movedAside(), std::vector<std::string>{});
}

// Not being allowed to read a file says nothing about what is in it.
TEST_F(PrefsTest, UnreadableFileIsLeftAsItIs) {
    // File modes don't stop root from reading, so the chmod below would have no effect.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads any file";
    }
    Prefs::open(path_)->setInt("n", 1);
    ASSERT_EQ(::chmod(path_.c_str(), 0), 0);
    auto prefs = Prefs::open(path_);
    EXPECT_EQ(movedAside(), std::vector<std::string>{});
    EXPECT_EQ(warnings().size(), 1u);
    EXPECT_NE(prefs->notice().find(path_), std::string::npos) << prefs->notice();
    prefs->setInt("n", 2);
    EXPECT_EQ(prefs->getInt("n"), 2);
    ::chmod(path_.c_str(), 0600);
    // Readable again, the file still holds 1: the 2 set meanwhile lived only in memory.
    EXPECT_EQ(Prefs::open(path_)->getInt("n"), 1);
}

// Limits the size of files this process may write, as a full disk would.
class FileSizeLimit {
public:
    // A write beyond the limit raises SIGXFSZ, which ends the process by default. Ignoring it
    // makes the write fail with an error instead, as SQLite would get from a full disk, so it is
    // ignored before the limit is set.
    explicit FileSizeLimit(rlim_t bytes) : oldHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limited = old_;
        // Only the soft limit is lowered. The hard one stays, because an ordinary process couldn't
        // raise it again in the destructor.
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Lifts the limit before giving the signal its old handler back, the reverse of the
    // constructor. The limit holds for the whole process, so these objects are kept in small
    // scopes.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int);
};

TEST_F(PrefsTest, FailedWritesKeepTheirValuesWarnOnceAndAreRetried) {
    auto prefs = Prefs::open(path_);
    prefs->setInt("before", 1);
    {
        // The limit is the log's present size, so not a single page can be appended to it and all
        // three changes below fail.
        FileSizeLimit full(fs::file_size(path_ + "-wal"));
        prefs->setInt("a", 2);
        prefs->setString("b", "x");
        prefs->deleteKey("before");
    }
    EXPECT_EQ(prefs->getInt("a"), 2);
    EXPECT_EQ(prefs->getString("b", ""), "x");
    // A failed deletion is remembered like a failed value: the key is gone for the reader although
    // its row is still in the file.
    EXPECT_FALSE(prefs->hasKey("before"));
    const auto warned = warnings();
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_NE(warned[0].find(path_), std::string::npos) << warned[0];

    // Once writing works again, the next write takes the earlier ones along.
    prefs->setInt("c", 3);
    prefs.reset();
    prefs = Prefs::open(path_);
    EXPECT_EQ(prefs->getInt("a"), 2);
    EXPECT_EQ(prefs->getString("b", ""), "x");
    EXPECT_EQ(prefs->getInt("c"), 3);
    EXPECT_FALSE(prefs->hasKey("before"));
}

TEST_F(PrefsTest, ValuesWrittenTogetherLandTogetherOrNotAtAll) {
    auto prefs = Prefs::open(path_);
    prefs->setInt("a", 1);
    // b spills over into pages of its own: the batch needs several pages of the log.
    const std::vector<std::pair<std::string, Prefs::Value>> batch = {
        {"a", 2}, {"b", std::string(6000, 'x')}, {"c", 3}};
    // Long values are shown by their length to keep the comparison readable, so b appears as
    // b|6000. The separate connection sees committed rows only, not what the store keeps in
    // memory.
    auto inFile = [&] {
        return RawDb(path_).rows(
            "SELECT key, CASE WHEN length(value) > 9 THEN length(value) ELSE value END "
            "FROM prefs ORDER BY key");
    };
    {
        // Room in the log for one more page (a alone), not for the whole batch.
        FileSizeLimit full(fs::file_size(path_ + "-wal") + 4096 + 200);
        // A page in the log takes 4096 bytes and a 24-byte header, 4120 in all. The 4296 bytes of
        // room hold one such page and not two, so the batch fails partway through, which is the
        // moment that could leave half of it behind.
        prefs->setMany(batch);
    }
    EXPECT_EQ(prefs->getInt("a"), 2) << "kept in memory";
    EXPECT_EQ(prefs->pendingWrites(), 3u);
    EXPECT_EQ(inFile(), std::vector<std::string>{"a|1"}) << "none of the batch landed";
    EXPECT_EQ(warnings().size(), 1u);

    prefs->setInt("d", 4);  // the batch lands with the next write, whole
    EXPECT_EQ(prefs->pendingWrites(), 0u);
    EXPECT_EQ(inFile(), (std::vector<std::string>{"a|2", "b|6000", "c|3", "d|4"}));
    EXPECT_EQ(Prefs::open(path_)->getInt("a"), 2);
}

// Another connection (the sqlite3 shell in a transaction) holds the write lock.
class LockedPrefsTest : public PrefsTest {
protected:
    void lock() {
        ASSERT_EQ(sqlite3_open(path_.c_str(), &other_), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock at once, without writing anything, and holds it
        // until unlock(). In WAL mode others can still read meanwhile.
        ASSERT_EQ(sqlite3_exec(other_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void unlock() {
        sqlite3_exec(other_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other_);
        // Null marks the lock as released, so TearDown doesn't close the connection a second time.
        other_ = nullptr;
    }
    void TearDown() override {
        if (other_) {
            unlock();
        }
        PrefsTest::TearDown();
    }
    sqlite3* other_ = nullptr;
};

TEST_F(LockedPrefsTest, WritesTurnedAwayArePendingAndLandAtTheNextWriteOrSceneLoad) {
    auto prefs = Prefs::open(path_);
    lock();
    prefs->setInt("a", 1);
    prefs->setInt("b", 2);
    EXPECT_EQ(prefs->pendingWrites(), 2u);
    EXPECT_EQ(prefs->getInt("a"), 1);
    // Two writes were turned away but the warning comes once; the count of pending writes tells
    // the rest.
    EXPECT_EQ(warnings().size(), 1u);
    EXPECT_NE(prefs->notice().find(path_), std::string::npos);
    unlock();
    prefs->checkpoint();  // a scene load
    EXPECT_EQ(prefs->pendingWrites(), 0u);

    lock();
    prefs->setInt("c", 3);
    unlock();
    prefs->setInt("d", 4);  // takes the one turned away along
    EXPECT_EQ(prefs->pendingWrites(), 0u);
    prefs.reset();
    prefs = Prefs::open(path_);
    EXPECT_EQ(prefs->getInt("a"), 1);
    EXPECT_EQ(prefs->getInt("b"), 2);
    EXPECT_EQ(prefs->getInt("c"), 3);
    EXPECT_EQ(prefs->getInt("d"), 4);
}

TEST_F(LockedPrefsTest, ABatchTurnedAwayIsPendingWholeAndLandsWhole) {
    auto prefs = Prefs::open(path_);
    lock();
    prefs->setMany({{"a", 1}, {"b", 2}});
    EXPECT_EQ(prefs->pendingWrites(), 2u);
    unlock();
    // finish() writes what is pending and returns true once nothing is left. The rows are then
    // checked through another connection while the store is still open.
    EXPECT_TRUE(prefs->finish());
    EXPECT_EQ(RawDb(path_).rows("SELECT key, value FROM prefs ORDER BY key"),
              (std::vector<std::string>{"a|1", "b|2"}));
}

TEST_F(LockedPrefsTest, FinishWaitsForTheLockAndTellsWhatIsLostWhenItStays) {
    auto prefs = Prefs::open(path_);
    lock();
    prefs->setInt("a", 1);
    // The releaser gives the lock back after 300 ms, well within the 5 s that finish may wait. The
    // test touches the lock's connection again only after join(), so the two threads don't use it
    // at once.
    std::thread releaser([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        unlock();
    });
    EXPECT_TRUE(prefs->finish(std::chrono::seconds(5)));
    releaser.join();
    EXPECT_EQ(RawDb(path_).rows("SELECT value FROM prefs WHERE key = 'a'"),
              std::vector<std::string>{"1"});

    // This time nobody releases the lock, so finish must give up after its 200 ms, return false
    // and name the keys lost. TearDown unlocks afterwards.
    lock();
    prefs->setInt("a", 2);
    prefs->setString("b", "x");
    engine::log::clearCaptured();
    EXPECT_FALSE(prefs->finish(std::chrono::milliseconds(200)));
    const auto warned = warnings();
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_NE(warned[0].find("2 values could not be written to " + path_ + " and are lost: a, b"),
              std::string::npos)
        << warned[0];
}

// Opens the store at path and writes k<first>, k<first+1>... = the same number for ever,
// sending each number down fd once its write has returned.
[[noreturn]] void writeUntilKilled(const std::string& path, int first, int fd) {
    alarm(30);  // in case the parent is gone
    auto prefs = Prefs::open(path);
    prefs->checkpoint();
    for (int v = first;; ++v) {
        prefs->setInt(fmt::format("k{}", v), v);
        // The number goes out only after setInt has returned, so whatever the parent reads must be
        // in the store. _exit leaves without running the test program's exit handlers, which
        // belong to the parent.
        if (::write(fd, &v, sizeof v) != sizeof v) {
            _exit(1);
        }
    }
}

// The same, three keys at a time written together: g1, g2 and g3 = the same number for ever.
[[noreturn]] void writeBatchesUntilKilled(const std::string& path, int first, int fd) {
    alarm(30);
    auto prefs = Prefs::open(path);
    prefs->checkpoint();
    for (int v = first;; ++v) {
        // All three keys get the same number in one call, so differing values after a kill would
        // mean that part of a batch had landed.
        prefs->setMany({{"g1", v}, {"g2", v}, {"g3", v}});
        if (::write(fd, &v, sizeof v) != sizeof v) {
            _exit(1);
        }
    }
}

// Reads the numbers the writer reported, until the deadline, or (with no deadline) until the
// writer's end of the pipe is closed.
void readReports(int fd, std::vector<int>& reported,
                 std::optional<std::chrono::steady_clock::time_point> deadline) {
    int v = 0;
    size_t have = 0;  // bytes of v read so far
    for (;;) {
        // Without a deadline poll waits with no time limit, until there is data or the other end
        // closes.
        int waitMs = -1;
        if (deadline) {
            const auto left = *deadline - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero()) {
                return;
            }
            // Rounded up: 0.4 ms rounded down would be a wait of 0, and the loop would spin until
            // the deadline.
            waitMs = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
        }
        pollfd p{fd, POLLIN, 0};
        // A timeout or an interrupting signal goes back to the top, where the deadline decides
        // whether to stop.
        if (::poll(&p, 1, waitMs) <= 0) {
            continue;
        }
        // A read may return part of an int, so the bytes are collected in v and the number counts
        // once all of them are there.
        const ssize_t n = ::read(fd, reinterpret_cast<char*>(&v) + have, sizeof v - have);
        // 0 means that every write end of the pipe is closed, which here is how the writer's death
        // shows.
        if (n <= 0) {
            return;
        }
        have += static_cast<size_t>(n);
        if (have == sizeof v) {
            reported.push_back(v);
            have = 0;
        }
    }
}

TEST_F(PrefsTest, EveryReturnedWriteSurvivesSigkill) {
    constexpr int iterations = 40;
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> killAfterUs(1000, 40000);
    std::vector<int> all;
    for (int i = 0; i < iterations; ++i) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        // Each round gets a range of its own, so keys from different rounds don't meet: round 2
        // starts at k2000000. The last one, 39,000,000, is far inside the range of int.
        const int first = i * 1000000;
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child never comes back from the writer, so it doesn't run on into the parent's
        // checks.
        if (pid == 0) {
            ::close(fds[0]);
            writeUntilKilled(path_, first, fds[1]);
        }
        ::close(fds[1]);
        // The parent has closed its copy of the write end just above. Were it still open, the
        // reading after the kill would never see the end of the pipe.
        std::vector<int> reported;
        readReports(
            fds[0], reported,
            std::chrono::steady_clock::now() + std::chrono::microseconds(killAfterUs(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Makes sure the writer was still at work when killed, and hadn't stopped by itself
        // through an error or its alarm.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "iteration " << i;
        // Collects the numbers sent between the deadline and the kill, which are still in the
        // pipe. They count as returned writes as well.
        readReports(fds[0], reported, std::nullopt);
        ::close(fds[0]);

        {
            RawDb raw(path_);
            ASSERT_EQ(raw.rows("PRAGMA integrity_check"), std::vector<std::string>{"ok"})
                << "iteration " << i;
        }
        auto prefs = Prefs::open(path_);
        // Checks in one direction only: a number may be stored without having been reported, when
        // the kill came between the write and the report.
        for (int v : reported) {
            ASSERT_EQ(prefs->getInt(fmt::format("k{}", v), -1), v) << "iteration " << i;
        }
        all.insert(all.end(), reported.begin(), reported.end());
    }
    // Looks at all rounds once more, as a later kill or recovery must not lose what an earlier
    // round had stored.
    auto prefs = Prefs::open(path_);
    for (int v : all) {
        ASSERT_EQ(prefs->getInt(fmt::format("k{}", v), -1), v);
    }
    // Without any reported number the loops above would have checked nothing and passed.
    EXPECT_GT(all.size(), 0u);
    EXPECT_EQ(warnings(), std::vector<std::string>{});
}

TEST_F(PrefsTest, ValuesWrittenTogetherAreKilledTogether) {
    constexpr int iterations = 30;
    std::mt19937 random(54321);
    std::uniform_int_distribution<int> killAfterUs(1000, 30000);
    for (int i = 0; i < iterations; ++i) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const int first = i * 1000000;
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            writeBatchesUntilKilled(path_, first, fds[1]);
        }
        ::close(fds[1]);
        std::vector<int> reported;
        readReports(
            fds[0], reported,
            std::chrono::steady_clock::now() + std::chrono::microseconds(killAfterUs(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "iteration " << i;
        readReports(fds[0], reported, std::nullopt);
        ::close(fds[0]);

        auto prefs = Prefs::open(path_);
        // If no batch has landed yet, all three read as -1 and still agree.
        const int g1 = prefs->getInt("g1", -1);
        EXPECT_EQ(prefs->getInt("g2", -1), g1) << "iteration " << i;
        EXPECT_EQ(prefs->getInt("g3", -1), g1) << "iteration " << i;
        if (!reported.empty()) {
            // At least, not equal: the last batch may have landed just before the kill and gone
            // unreported. Since first grows with each round, a value left over from an earlier
            // round is smaller and would fail here.
            EXPECT_GE(g1, reported.back()) << "iteration " << i << ": a returned batch was lost";
        }
    }
    EXPECT_EQ(warnings(), std::vector<std::string>{});
}

}  // namespace
