#include "engine/prefs.h"

#include "engine/log.h"
#include "engine/store_lock.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

namespace engine {
namespace {

using ValueMap = std::map<std::string, Prefs::Value, std::less<>>;
using Db = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;
using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

constexpr const char* createTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL)";
constexpr const char* upsertSql =
    "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value";
constexpr const char* eraseSql = "DELETE FROM prefs WHERE key = ?1";

// What became of an attempt to use a file (or memory) as the store.
struct Attached {
    Db db{nullptr, sqlite3_close};
    Statement upsert{nullptr, sqlite3_finalize};
    Statement erase{nullptr, sqlite3_finalize};
    ValueMap values;
    std::string fault;  // empty when the store is usable
    int code = SQLITE_OK;
    // SQLite read the file and found it is not a database or is damaged, or it is a database
    // without our table. Any other fault (no file handle left, I/O, memory, a full disk, a lock,
    // permissions) says nothing about the file itself.
    bool notStore = false;
};

bool fail(Attached& a, int rc, std::string text) {
    const int primary = rc & 0xff;
    a.code = primary;
    a.notStore = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
    a.fault = std::move(text);
    return false;
}

// A database that SQLite reads well but that does not hold our table.
bool failShape(Attached& a, std::string text) {
    fail(a, SQLITE_ERROR, std::move(text));
    a.notStore = true;
    return false;
}

bool failSql(Attached& a, int rc) {
    return fail(a, rc, a.db ? sqlite3_errmsg(a.db.get()) : sqlite3_errstr(rc));
}

// Runs sql, calling row for each result row; on an error records it in a and gives false.
template <typename Row>
bool each(Attached& a, const char* sql, Row&& row) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(a.db.get(), sql, -1, &raw, nullptr);
    Statement statement(raw, sqlite3_finalize);
    if (rc != SQLITE_OK) {
        return failSql(a, rc);
    }
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        row(raw);
    }
    return rc == SQLITE_DONE || failSql(a, rc);
}

bool exec(Attached& a, const char* sql) {
    return each(a, sql, [](sqlite3_stmt*) {});
}

std::string columnText(sqlite3_stmt* s, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, column)))
                : std::string();
}

bool sameWord(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// True when the database holds our prefs table with exactly our columns.
bool hasOurTable(Attached& a) {
    bool isTable = false;
    if (!each(a,
              "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'prefs' COLLATE NOCASE",
              [&](sqlite3_stmt*) { isTable = true; })) {
        return false;
    }
    if (!isTable) {
        return failShape(a, "it holds no prefs table");
    }
    struct Column {
        std::string name, type;
        bool notNull, hasDefault;
        int primaryKey;
    };
    std::vector<Column> columns;
    if (!each(a, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* s) {
            columns.push_back({columnText(s, 1), columnText(s, 2), sqlite3_column_int(s, 3) != 0,
                               sqlite3_column_type(s, 4) != SQLITE_NULL, sqlite3_column_int(s, 5)});
        })) {
        return false;
    }
    auto is = [](const Column& c, std::string_view name, std::string_view type, int primaryKey) {
        return sameWord(c.name, name) && sameWord(c.type, type) && c.notNull && !c.hasDefault &&
               c.primaryKey == primaryKey;
    };
    if (columns.size() != 2 || !is(columns[0], "key", "TEXT", 1) ||
        !is(columns[1], "value", "", 0)) {
        return failShape(a, "its prefs table has another shape");
    }
    return true;
}

bool quickCheck(Attached& a) {
    std::string result;
    if (!each(a, "PRAGMA quick_check", [&](sqlite3_stmt* s) {
            if (result.empty()) {
                result = columnText(s, 0);
            }
        })) {
        return false;
    }
    return result == "ok" || fail(a, SQLITE_CORRUPT, "quick_check: " + result);
}

// Well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool validUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t more = 0;
        char32_t point = 0, least = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            more = 1, point = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            more = 2, point = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            more = 3, point = lead & 0x07, least = 0x10000;
        } else {
            return false;
        }
        if (text.size() - i <= more) {
            return false;
        }
        for (size_t k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            point = (point << 6) | (next & 0x3F);
        }
        if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return false;
        }
        i += more + 1;
    }
    return true;
}

void warnUnreadable(const std::string& path, std::string_view key, std::string_view error) {
    log::warn(
        fmt::format("prefs: {}: key \"{}\" holds {}; it reads as the default", path, key, error));
}

bool load(Attached& a, const std::string& path) {
    return each(a, "SELECT key, value FROM prefs", [&](sqlite3_stmt* s) {
        // Types are taken before the texts: reading a column as text converts it.
        const int keyType = sqlite3_column_type(s, 0);
        const int valueType = sqlite3_column_type(s, 1);
        const std::string key = columnText(s, 0);
        if (keyType != SQLITE_TEXT) {
            warnUnreadable(path, key, "a key that is not a text");
            return;
        }
        // The game's keys are UTF-8. Two keys mended by hand that differ only in bytes that are
        // not would become one name in the JSON dump, which shows such bytes as U+FFFD.
        if (!validUtf8(key)) {
            warnUnreadable(path, key, "a key that is not UTF-8");
            return;
        }
        switch (valueType) {
            case SQLITE_INTEGER: {
                const sqlite3_int64 v = sqlite3_column_int64(s, 1);
                if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
                    warnUnreadable(path, key, "an integer beyond 32 bits");
                } else {
                    a.values.emplace(key, static_cast<int>(v));
                }
                break;
            }
            case SQLITE_TEXT:
                a.values.emplace(key, columnText(s, 1));
                break;
            default:
                warnUnreadable(path, key, "a value that is neither an integer nor a text");
        }
    });
}

bool prepare(Attached& a, const char* sql, Statement& out) {
    sqlite3_stmt* raw = nullptr;
    const int rc =
        sqlite3_prepare_v3(a.db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    out.reset(raw);
    return rc == SQLITE_OK || failSql(a, rc);
}

std::string fileUri(const std::string& path, std::string_view query);

// The schema objects besides our table and the index of its keys ("trigger grow, table junk"),
// empty when there are none. Another object would act on the game's writes (a trigger runs on
// each, an index on an expression computes it), so a store holding one is not written.
bool otherObjects(Attached& a, std::string& found) {
    return each(a,
                "SELECT type, name FROM sqlite_schema WHERE NOT ((type = 'table' AND name = "
                "'prefs' COLLATE NOCASE) OR (type = 'index' AND name = 'sqlite_autoindex_prefs_1' "
                "COLLATE NOCASE)) ORDER BY rowid LIMIT 5",
                [&](sqlite3_stmt* s) {
                    found +=
                        (found.empty() ? "" : ", ") + columnText(s, 0) + " " + columnText(s, 1);
                });
}

bool busy(int code) {
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

// Opens path as the store, making the table in an empty database. Nothing is written to a
// database that turns out not to be ours, so that it can be moved aside as it was. A path on
// disk is only ever a path: it goes to SQLite as a URI of its own making, so that a name such as
// "file:x.db?mode=memory" is a file of that name.
Attached attach(const std::string& path, bool onDisk) {
    Attached a;
    sqlite3* raw = nullptr;
    const int rc =
        onDisk
            ? sqlite3_open_v2(fileUri(path, "").c_str(), &raw,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr)
            : sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr);
    a.db.reset(raw);
    if (rc != SQLITE_OK) {
        failSql(a, rc);
        return a;
    }
    sqlite3_busy_timeout(raw, 250);
    // A file this process may only read (SQLite falls back to reading when writing is refused)
    // is used like any other store that cannot take writes.
    if (onDisk && sqlite3_db_readonly(raw, "main") == 1) {
        fail(a, SQLITE_READONLY, "it is read-only");
        return a;
    }

    int objects = 0;
    if (!each(a, "SELECT count(*) FROM sqlite_schema",
              [&](sqlite3_stmt* s) { objects = sqlite3_column_int(s, 0); })) {
        return a;
    }
    if (objects > 0 && (!hasOurTable(a) || !quickCheck(a))) {
        return a;
    }
    if (objects > 0) {
        std::string found;
        if (!otherObjects(a, found)) {
            return a;
        }
        if (!found.empty()) {
            fail(a, SQLITE_ERROR, "it holds more than the game's table: " + found);
            return a;
        }
    }

    std::string mode;
    if (!each(a, "PRAGMA journal_mode = WAL", [&](sqlite3_stmt* s) { mode = columnText(s, 0); })) {
        // Another program holding the file's write lock (a rollback journal's) is a lock in
        // play, not a fault of the file: the store is used, its writes wait their turn.
        if (a.code != SQLITE_READONLY && !(objects > 0 && busy(a.code))) {
            return a;
        }
        a.fault.clear();
        a.code = SQLITE_OK;
    }
    if (onDisk && mode != "wal") {
        // Writes still land through a rollback journal where the folder takes one; where it does
        // not, the first failed write warns.
        log::info(fmt::format("prefs: {} cannot keep a write-ahead log (journal mode {})", path,
                              mode.empty() ? "unchanged" : mode));
    }
    // With a write-ahead log and synchronous=NORMAL a commit has written its log frames to the
    // file (into the OS page cache) before the write returns, so it survives the process being
    // killed at any moment; only an OS crash or power cut can lose the last writes, and even then
    // the file stays consistent. FULL would add an fsync to every write made during play.
    if (!exec(a, "PRAGMA synchronous = NORMAL") || !exec(a, "PRAGMA wal_autocheckpoint = 0")) {
        return a;
    }
    if (objects == 0 && !exec(a, createTable)) {
        return a;
    }
    if (!load(a, path) || !prepare(a, upsertSql, a.upsert) || !prepare(a, eraseSql, a.erase)) {
        a.values.clear();
    }
    return a;
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// SQLite gives its log files the mode of the database file, so this keeps them private too.
void createPrivateFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
    }
}

// Renames path, with the log files SQLite keeps beside it, to a free "<path>.corrupt-<time>"
// name. A log left beside a fresh database would be replayed into it, so it goes along.
std::optional<std::string> moveAside(const std::string& path, std::string& error) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".corrupt-" + stamp;
    std::string target = base;
    for (int n = 2; exists(target); ++n) {
        target = fmt::format("{}-{}", base, n);
    }
    if (::rename(path.c_str(), target.c_str()) != 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        if (exists(path + suffix)) {
            ::rename((path + suffix).c_str(), (target + suffix).c_str());
        }
    }
    return target;
}

// path as a "file:" URI, escaped where URIs need it, followed by query. Always absolute, with an
// empty authority, so that no path is read as anything but a path ("//host/x", "file:x?mode=..").
std::string fileUri(const std::string& path, std::string_view query) {
    std::error_code ec;
    std::string absolute = std::filesystem::absolute(path, ec).string();
    if (ec || absolute.empty()) {
        absolute = path;
    }
    std::string uri = "file://";
    for (const char c : absolute) {
        if (c == '%' || c == '?' || c == '#') {
            uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        } else {
            uri += c;
        }
    }
    if (!query.empty()) {
        uri += '?';
        uri += query;
    }
    return uri;
}

// Opens the store at path read-only and immutable: nothing is written beside it (no log, no
// shared-memory file) and a log beside it is not read. Loads the values when the file is ours.
Attached readImmutable(const std::string& path) {
    Attached a;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(fileUri(path, "immutable=1").c_str(), &raw,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    a.db.reset(raw);
    int objects = 0;
    if ((rc == SQLITE_OK || failSql(a, rc)) &&
        each(a, "SELECT count(*) FROM sqlite_schema",
             [&](sqlite3_stmt* s) { objects = sqlite3_column_int(s, 0); }) &&
        objects > 0) {
        (void)(hasOurTable(a) && quickCheck(a) && load(a, path));
    }
    a.db.reset();
    return a;
}

// Reads the store in file (named path in warnings) into a, opened read-only with query.
bool readAt(Attached& a, const std::string& file, const char* query, const std::string& path) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(fileUri(file, query).c_str(), &raw,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    a.db.reset(raw);
    int objects = 0;
    const bool read = (rc == SQLITE_OK || failSql(a, rc)) &&
                      each(a, "SELECT count(*) FROM sqlite_schema",
                           [&](sqlite3_stmt* s) { objects = sqlite3_column_int(s, 0); }) &&
                      (objects == 0 || (hasOurTable(a) && quickCheck(a) && load(a, path)));
    a.db.reset();
    return read;
}

// Whether a connection has the store open: SQLite holds a read lock on one byte of the
// shared-memory file (at 128, after its eight locks) for as long as it does. Only asked, never
// taken, so a game starting meanwhile is never turned away by it.
bool sharedMemoryInUse(const std::string& path) {
    const int fd = ::open((path + "-shm").c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return true;  // cannot tell: read in place, as before
    }
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 128;
    probe.l_len = 1;
    const bool inUse = ::fcntl(fd, F_GETLK, &probe) != 0 || probe.l_type != F_UNLCK;
    ::close(fd);
    return inUse;
}

// Reads the store and its log from a private copy, so that nothing is written beside it.
bool readCopy(Attached& a, const std::string& path) {
    std::error_code ec;
    std::string pattern =
        (std::filesystem::temp_directory_path(ec) / "underrun-prefs.XXXXXX").string();
    if (ec || !::mkdtemp(pattern.data())) {
        return fail(a, SQLITE_CANTOPEN, "no private folder to read its log in");
    }
    const std::filesystem::path copy = pattern;
    const std::string file = (copy / "prefs.db").string();
    bool read = false;
    if (!std::filesystem::copy_file(path, file, ec) ||
        (exists(path + "-wal") && !std::filesystem::copy_file(path + "-wal", file + "-wal", ec))) {
        fail(a, SQLITE_CANTOPEN, "cannot copy it to read its log: " + ec.message());
    } else {
        read = readAt(a, file, "mode=ro", path);
    }
    std::filesystem::remove_all(copy, ec);
    return read;
}

// Reads the store at path into a, opened read-only so that nothing is written beside it. With a
// shared-memory file a game may be playing on it: that file is only read, and the values in its
// log are seen. A log with no shared-memory file (a game killed uncleanly, or copied files)
// cannot be read in place without making one, and a shared-memory file a killed game left may
// need mending before it can be read (SQLite says "locking protocol"): then the store and its log
// are read from a private copy.
bool readStore(Attached& a, const std::string& path) {
    if (exists(path + "-shm")) {
        // Only a file some connection has open is read in place: SQLite would try to mend one
        // left by a killed game for seconds before giving up.
        if (!sharedMemoryInUse(path)) {
            if (readCopy(a, path)) {
                return true;
            }
            a = Attached{};
        }
        if (readAt(a, path, "mode=ro&readonly_shm=1", path)) {
            return true;
        }
        a = Attached{};
        return readCopy(a, path);
    }
    if (exists(path + "-wal")) {
        return readCopy(a, path);
    }
    return readAt(a, path, "immutable=1", path);
}

std::string cannotSaveNotice(const std::string& path) {
    return "Progress cannot be saved to " + path;
}

std::string movedNotice(const std::string& target) {
    return "Your save could not be read and was kept as " + target;
}

}  // namespace

std::unique_ptr<Prefs> Prefs::read(const std::string& path, std::string& error) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) {
            return std::unique_ptr<Prefs>(new Prefs(nullptr, nullptr, nullptr, path, {}));
        }
        error = fmt::format("{}: {}", path, std::strerror(errno));
        return nullptr;
    }
    if (!isRegularFile(path)) {
        error = fmt::format("{}: not a file", path);
        return nullptr;
    }
    Attached a;
    if (!readStore(a, path)) {
        error = fmt::format("{}: not a readable store ({})", path, a.fault);
        return nullptr;
    }
    return std::unique_ptr<Prefs>(new Prefs(nullptr, nullptr, nullptr, path, std::move(a.values)));
}

std::string Prefs::unusablePath(const std::string& path) {
    struct stat st {};
    if (path == ":memory:" || ::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) {
        return "";
    }
    return S_ISDIR(st.st_mode) ? "a folder, not a regular file" : "not a regular file";
}

std::unique_ptr<Prefs> Prefs::openWithoutWriting(const std::string& path, std::string_view why) {
    std::string error;
    std::unique_ptr<Prefs> prefs = read(path, error);
    const bool wasRead = prefs != nullptr;
    if (!prefs) {
        prefs.reset(new Prefs(nullptr, nullptr, nullptr, path, {}));
    }
    log::warn(fmt::format("prefs: {}; {}this session's values are kept in memory only", why,
                          wasRead ? "its values are read and " : ""));
    prefs->notice_ = cannotSaveNotice(path) + ".";
    return prefs;
}

std::unique_ptr<Prefs> Prefs::open(const std::string& path, StoreLock* lock) {
    auto make = [&](Attached a, std::string notice = {}) {
        std::unique_ptr<Prefs> prefs;
        if (!a.fault.empty()) {
            prefs.reset(new Prefs(nullptr, nullptr, nullptr, path, {}));
        } else {
            prefs.reset(new Prefs(a.db.release(), a.upsert.release(), a.erase.release(), path,
                                  std::move(a.values)));
        }
        prefs->notice_ = std::move(notice);
        prefs->lock_ = lock;
        return prefs;
    };
    const std::string memoryOnly = "; this session's values are kept in memory only";
    const std::string cannotSave = cannotSaveNotice(path);
    if (path == ":memory:") {
        return make(attach(path, false));
    }

    // A device, a pipe or a folder is no store: SQLite would wait on a pipe, and write its journal
    // and lock files beside a device.
    if (const std::string why = unusablePath(path); !why.empty()) {
        log::warn(fmt::format("prefs: cannot use {} ({}){}", path, why, memoryOnly));
        return make(attach(":memory:", false), cannotSave + ".");
    }
    const bool existed = exists(path);
    if (!existed) {
        makePrivateFolders(path);
        createPrivateFile(path);
    }
    // The lock follows the file: one made here, or found in place of the one locked, is locked
    // before it is written.
    auto locked = [&] {
        std::string error;
        const StoreLock::Result result = lock ? lock->follow(path, error) : StoreLock::Result::Held;
        if (result == StoreLock::Result::InUse) {
            log::warn(
                fmt::format("prefs: {} is in use by another running game{}", path, memoryOnly));
        } else if (result == StoreLock::Result::Unavailable) {
            log::warn(fmt::format("prefs: {} cannot be locked against another game ({}){}", path,
                                  error, memoryOnly));
        }
        return result == StoreLock::Result::Held;
    };
    if (!locked()) {
        return make(attach(":memory:", false), cannotSave + ".");
    }
    // SQLite would follow a link that leads nowhere and make its target, wherever that is and
    // readable by everyone; the store is only ever made here, private.
    if (!isRegularFile(path) && exists(path)) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            log::warn(
                fmt::format("prefs: {} is a symbolic link to nothing; no store is made "
                            "through it{}",
                            path, memoryOnly));
            return make(attach(":memory:", false), cannotSave + ".");
        }
    }
    Attached first = attach(path, true);
    if (first.fault.empty()) {
        return make(std::move(first));
    }
    if (!existed || !isRegularFile(path)) {
        log::warn(fmt::format("prefs: cannot open {} ({}){}", path, first.fault, memoryOnly));
        return make(attach(":memory:", false), cannotSave + ".");
    }
    // Only a file that SQLite itself finds is no store of ours, twice, is moved aside: a second,
    // read-only open must agree, so a fault of the moment (no file handle left, a full disk, a
    // lock, a log file that is a link) never costs the player the store.
    if (!first.notStore || !readImmutable(path).notStore) {
        first.db.reset();
        Attached memory = attach(":memory:", false);
        Attached kept;
        if (!readStore(kept, path)) {
            kept = readImmutable(path);
        }
        const bool read = kept.fault.empty();
        if (read) {
            memory.values = std::move(kept.values);
        }
        log::warn(
            fmt::format("prefs: cannot use {} ({}); {}this session's values are kept in "
                        "memory only; the file is left as it is",
                        path, first.fault, read ? "its values are read and " : ""));
        return make(std::move(memory), cannotSave + ".");
    }

    // The files are renamed while SQLite still has them open: on closing a file that is not a
    // database it deletes the log beside it by name, and after the move that name is free.
    std::string error;
    const std::optional<std::string> moved = moveAside(path, error);
    first.db.reset();
    if (!moved) {
        log::warn(fmt::format(
            "prefs: {} is not a readable store ({}) and could not be moved aside ({}){}", path,
            first.fault, error, memoryOnly));
        return make(attach(":memory:", false), cannotSave + ".");
    }
    createPrivateFile(path);
    if (!locked()) {
        return make(attach(":memory:", false), movedNotice(*moved) + ". " + cannotSave + ".");
    }
    Attached fresh = attach(path, true);
    if (!fresh.fault.empty()) {
        log::warn(fmt::format(
            "prefs: {} is not a readable store ({}); moved it to {}, but no fresh store "
            "could be made there ({}){}",
            path, first.fault, *moved, fresh.fault, memoryOnly));
        return make(attach(":memory:", false), movedNotice(*moved) + ". " + cannotSave + ".");
    }
    log::warn(fmt::format(
        "prefs: {} is not a readable store ({}); moved it to {} and started a fresh store", path,
        first.fault, *moved));
    return make(std::move(fresh), movedNotice(*moved) + ".");
}

std::string Prefs::defaultPath(const std::string& folder, std::string_view error) {
    if (folder.empty()) {
        log::warn(fmt::format("prefs: no per-user data folder ({}); values are kept in memory only",
                              error));
        return ":memory:";
    }
    return folder + "prefs.db";
}

Prefs::Prefs(sqlite3* db, sqlite3_stmt* upsert, sqlite3_stmt* erase, std::string path,
             ValueMap values)
    : db_(db), upsert_(upsert), erase_(erase), path_(std::move(path)), values_(std::move(values)) {
    const char* file = db_ ? sqlite3_db_filename(db_, "main") : nullptr;
    inFile_ = file && *file;
    noteFile();
    if (db_) {
        // A write that meets another program's lock waits no longer than this before it is kept
        // pending, so a frame never stalls on it.
        sqlite3_busy_timeout(db_, kPlayBusyMilliseconds);
    }
}

Prefs::~Prefs() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(erase_);
    sqlite3_close(db_);
}

int Prefs::getInt(std::string_view key, int def) const {
    const auto it = values_.find(key);
    const int* value = it == values_.end() ? nullptr : std::get_if<int>(&it->second);
    return value ? *value : def;
}

std::string Prefs::getString(std::string_view key, std::string_view def) const {
    const auto it = values_.find(key);
    const std::string* value =
        it == values_.end() ? nullptr : std::get_if<std::string>(&it->second);
    return value ? *value : std::string(def);
}

bool Prefs::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void Prefs::setInt(std::string_view key, int value) {
    values_.insert_or_assign(std::string(key), value);
    save({key});
}

void Prefs::setString(std::string_view key, std::string_view value) {
    values_.insert_or_assign(std::string(key), std::string(value));
    save({key});
}

void Prefs::setMany(const std::vector<std::pair<std::string, Value>>& values) {
    std::vector<std::string_view> keys;
    for (const auto& [key, value] : values) {
        values_.insert_or_assign(key, value);
        keys.push_back(key);
    }
    save(keys);
}

void Prefs::deleteKey(std::string_view key) {
    if (const auto it = values_.find(key); it != values_.end()) {
        values_.erase(it);
    }
    save({key});
}

void Prefs::noteFile() {
    struct stat st {};
    if (inFile_ && ::stat(path_.c_str(), &st) == 0) {
        dev_ = st.st_dev;
        ino_ = st.st_ino;
        size_ = st.st_size;
    }
}

std::string Prefs::changedUnder() const {
    if (!inFile_) {
        return "";
    }
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) {
        return errno == ENOENT ? "deleted" : "";
    }
    if (st.st_dev != dev_ || st.st_ino != ino_) {
        return "replaced";
    }
    // The file only grows while the game has it (nothing here shrinks a store).
    return st.st_size < size_ ? "cut short" : "";
}

void Prefs::letGo() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(erase_);
    sqlite3_close(db_);
    db_ = nullptr;
    upsert_ = erase_ = nullptr;
    inFile_ = false;
}

bool Prefs::keepFile() {
    if (lock_ && lock_->held() && !lock_->stillHeld()) {
        // Another launch may be playing on the store now: from here on nothing is written.
        log::warn(
            fmt::format("prefs: the lock on {} was taken away (its lock file is gone or "
                        "another's); this session's values are kept in memory only",
                        path_));
        letGo();
        unsaved_.clear();
        notice_ = cannotSaveNotice(path_) + ".";
        return false;
    }
    const std::string what = changedUnder();
    if (what.empty()) {
        return db_ != nullptr;
    }
    log::warn(
        fmt::format("prefs: {} was {} while the game ran; the whole saved state is written "
                    "to it again",
                    path_, what));
    // The log and shared-memory files beside the path are the old file's: left there they would
    // be read into the new one, so they go, unread, with the connection.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    letGo();
    for (const char* suffix : {"-wal", "-shm"}) {
        ::unlink((path_ + suffix).c_str());
    }
    std::unique_ptr<Prefs> fresh = open(path_, lock_);
    if (!fresh->notice_.empty()) {
        notice_ = fresh->notice_;
    }
    if (!fresh->inFile_) {
        if (notice_.empty()) {
            notice_ = cannotSaveNotice(path_) + ".";
        }
        unsaved_.clear();
        return false;
    }
    std::swap(db_, fresh->db_);
    std::swap(upsert_, fresh->upsert_);
    std::swap(erase_, fresh->erase_);
    inFile_ = true;
    noteFile();
    sqlite3_busy_timeout(db_, kPlayBusyMilliseconds);
    // Every value of this session, and no other, pending: the caller's next saveUnsaved writes
    // them in one transaction, and what does not land stays pending like any write turned away.
    unsaved_.clear();
    for (const auto& entry : fresh->values_) {
        if (values_.find(entry.first) == values_.end()) {
            unsaved_.insert(entry.first);
        }
    }
    for (const auto& entry : values_) {
        unsaved_.insert(entry.first);
    }
    return true;
}

void Prefs::save(const std::vector<std::string_view>& keys) {
    if (!db_ || keys.empty() || !keepFile()) {
        return;
    }
    std::string told;
    if (writeLog_) {
        nlohmann::json object = nlohmann::json::object();
        for (const std::string_view key : keys) {
            const auto it = values_.find(key);
            if (it == values_.end()) {
                object[std::string(key)] = nullptr;
            } else {
                std::visit([&](const auto& v) { object[std::string(key)] = v; }, it->second);
            }
        }
        told = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        log::info("prefs: writing " + told);
    }
    for (const std::string_view key : keys) {
        unsaved_.emplace(key);
    }
    std::string error;
    if (!saveUnsaved(error)) {
        warnFailure(error);
        return;
    }
    if (writeLog_ && inFile_) {
        log::info("prefs: wrote " + told);
    }
}

bool Prefs::saveUnsaved(std::string& error) {
    if (unsaved_.empty()) {
        return true;
    }
    if (unsaved_.size() == 1) {
        if (!persist(*unsaved_.begin(), error)) {
            return false;
        }
        unsaved_.clear();
        return true;
    }
    // Several values go in one transaction, so that values written together (and the ones still
    // pending from before) are in the file all together or not at all.
    auto run = [&](const char* sql) {
        const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        lastWriteCode_ = rc & 0xff;
        if (rc != SQLITE_OK) {
            error = sqlite3_errmsg(db_);
        }
        return rc == SQLITE_OK;
    };
    if (!run("BEGIN IMMEDIATE")) {
        return false;
    }
    for (const std::string& key : unsaved_) {
        if (!persist(key, error)) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
    }
    if (!run("COMMIT")) {
        const std::string why = error;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        error = why;
        return false;
    }
    unsaved_.clear();
    return true;
}

// Writes the key's value from memory to the file, or removes the key there when it has none.
bool Prefs::persist(std::string_view key, std::string& error) {
    const auto it = values_.find(key);
    sqlite3_stmt* statement = it == values_.end() ? erase_ : upsert_;
    // A null pointer would bind SQL NULL, so an empty key is bound from a literal.
    sqlite3_bind_text(statement, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()),
                      SQLITE_STATIC);
    if (it != values_.end()) {
        if (const int* v = std::get_if<int>(&it->second)) {
            sqlite3_bind_int(statement, 2, *v);
        } else {
            const std::string& text = std::get<std::string>(it->second);
            sqlite3_bind_text(statement, 2, text.c_str(), static_cast<int>(text.size()),
                              SQLITE_STATIC);
        }
    }
    const int rc = sqlite3_step(statement);
    const bool done = rc == SQLITE_DONE;
    lastWriteCode_ = rc & 0xff;
    if (!done) {
        error = sqlite3_errmsg(db_);
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return done;
}

void Prefs::warnFailure(std::string_view error) {
    if (warnedFailure_) {
        return;
    }
    warnedFailure_ = true;
    if (notice_.empty()) {
        notice_ = cannotSaveNotice(path_) + ".";
    }
    log::warn(fmt::format(
        "prefs: could not write to {} ({}); values are kept in memory and the game goes on", path_,
        error));
}

bool Prefs::finish(std::chrono::milliseconds patience) {
    if (!db_ || !keepFile() || unsaved_.empty()) {
        return true;
    }
    // Nothing draws now, so each try may wait on a lock for longer than in play.
    sqlite3_busy_timeout(db_, 100);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::string error;
    saveUnsaved(error);
    // Only a lock goes away by waiting; a full or failing disk is not waited for.
    auto locked = [&] { return lastWriteCode_ == SQLITE_BUSY || lastWriteCode_ == SQLITE_LOCKED; };
    while (!unsaved_.empty() && locked() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        saveUnsaved(error);
    }
    sqlite3_busy_timeout(db_, kPlayBusyMilliseconds);
    if (unsaved_.empty()) {
        return true;
    }
    std::string keys;
    for (const std::string& key : unsaved_) {
        keys += (keys.empty() ? "" : ", ") + key;
    }
    log::warn(fmt::format("prefs: {} value{} could not be written to {} and {} lost: {}",
                          unsaved_.size(), unsaved_.size() == 1 ? "" : "s", path_,
                          unsaved_.size() == 1 ? "is" : "are", keys));
    return false;
}

void Prefs::checkpoint() {
    if (!db_ || !keepFile()) {
        return;
    }
    std::string error;
    saveUnsaved(error);
    const int rc =
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        noteFile();
    }
    // Busy only means another connection is reading; the next scene load tries again.
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
        warnFailure(sqlite3_errmsg(db_));
    }
}

std::vector<std::pair<std::string, Prefs::Value>> Prefs::entries() const {
    return {values_.begin(), values_.end()};
}

std::string Prefs::toJson() const {
    nlohmann::json object = nlohmann::json::object();
    // Not a structured binding: clang before 16 cannot capture one in the lambda.
    for (const auto& entry : values_) {
        std::visit([&](const auto& v) { object[entry.first] = v; }, entry.second);
    }
    // Texts mended by hand need not be valid UTF-8; they are shown with replacement characters.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace engine
