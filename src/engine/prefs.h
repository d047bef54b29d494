// The saved state: integer and text values by key, kept from one launch to the next in a SQLite
// file that can be read and mended with the sqlite3 shell (table `prefs`, integers stored as
// integers, texts as text). Reads come from an in-memory copy; every write is committed at once.
// The store never stops the game: a file that SQLite finds is not a store of ours is moved aside
// and replaced; a store that cannot be used for any other reason is left as it is, read where it
// can be, and kept in memory; a failed write keeps its value in memory and is retried. Each of
// these is told once in a warning and in notice(). Main loop only; one game per store is
// ensured by StoreLock (store_lock.h), not here.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <sys/types.h>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class StoreLock;

class Prefs {
public:
    using Value = std::variant<int, std::string>;

    // Opens or creates the store at path (":memory:" for a store that lives only in memory).
    // A file there that SQLite reads as not a database, as damaged, or as a database without our
    // table, twice (the second time read-only), is renamed to "<path>.corrupt-YYYYMMDD-HHMMSS"
    // (with "-2", "-3"... when taken) and a fresh store is made. On any other fault the file is
    // left alone, its values are read without writing, and the session plays from memory.
    // Never returns null.
    // A path that is not a regular file (a device, a pipe, a folder) is no store: warned, and
    // kept in memory. With a lock, a file made here (or anew, after a move aside) is locked by
    // it before anything is written; one in use by another game is not written.
    // While the game has the file, each write first checks that the file at path is still the
    // one opened: one deleted, replaced or cut short is warned of once and the whole saved state
    // is written to the file at path again (made anew when there is none).
    static std::unique_ptr<Prefs> open(const std::string& path, StoreLock* lock = nullptr);
    // The values of the store at path (none when it cannot be read), played from memory: for a
    // session that must not write the store. Warns once with `why` (naming the file) and tells
    // the player through notice().
    static std::unique_ptr<Prefs> openWithoutWriting(const std::string& path, std::string_view why);
    // Why a path cannot be a store ("not a regular file"), or empty when it can: a regular file,
    // a path with nothing there yet (or a link to nothing: open says so), or ":memory:".
    static std::string unusablePath(const std::string& path);
    // The values of the store at path, for a command that only reads: nothing is created, moved
    // or written. A missing file reads as an empty store; a file that
    // is not a readable store gives null, with error naming it.
    static std::unique_ptr<Prefs> read(const std::string& path, std::string& error);
    // "prefs.db" in the per-user data folder (engine::userDataFolder, ending in '/'), or
    // ":memory:" with a warning giving `error` (why there is none) when the folder is empty.
    static std::string defaultPath(const std::string& folder, std::string_view error);

    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // A missing key, or one that holds the other type, reads as def.
    int getInt(std::string_view key, int def = 0) const;
    std::string getString(std::string_view key, std::string_view def) const;
    bool hasKey(std::string_view key) const;

    void setInt(std::string_view key, int value);
    void setString(std::string_view key, std::string_view value);
    // Writes several values together: in the file they are all there or none of them is,
    // however the process ends or the disk fails (turned away, they stay pending together and
    // are retried as one).
    void setMany(const std::vector<std::pair<std::string, Value>>& values);
    void deleteKey(std::string_view key);

    // Retries the writes that did not land until they do or, while another program holds the
    // store locked, until patience runs out; then warns that those left are lost. Call before
    // exiting.
    // Gives whether every write is in the file.
    bool finish(std::chrono::milliseconds patience = std::chrono::seconds(5));
    // Keys whose last write has not reached the file yet.
    size_t pendingWrites() const { return unsaved_.size(); }

    // A short line for the player when something went wrong with the store this session (it
    // cannot be saved, or an unreadable one was moved aside), naming the file; empty otherwise.
    const std::string& notice() const { return notice_; }

    // How long a write in play waits on another program's lock before it is kept pending.
    static constexpr int kPlayBusyMilliseconds = 4;

    // Folds the write-ahead log into the file. The automatic checkpoint is off because it stalls
    // a write for about a frame; call this where a stall is invisible (scene loads).
    void checkpoint();

    // With this on, every write is told at info level twice: "prefs: writing {...}" before it
    // and "prefs: wrote {...}" once it is in the file (never for a store kept in memory), the
    // keys and values written together as one JSON object (null for a deletion). A crash test reads
    // these back to know which writes had returned.
    void setWriteLog(bool on) { writeLog_ = on; }

    // Every readable value, sorted by key.
    std::vector<std::pair<std::string, Value>> entries() const;
    // The same as one JSON object: integers as numbers, texts as strings.
    std::string toJson() const;

private:
    Prefs(sqlite3* db, sqlite3_stmt* upsert, sqlite3_stmt* erase, std::string path,
          std::map<std::string, Value, std::less<>> values);

    // Writes the keys' values from memory, with every write still pending, in one go.
    void save(const std::vector<std::string_view>& keys);
    bool persist(std::string_view key, std::string& error);
    // Writes every pending value, several in one transaction; false (and error) when none landed.
    bool saveUnsaved(std::string& error);
    void warnFailure(std::string_view error);
    void noteFile();
    // "deleted", "replaced" or "cut short" when the file at path is no longer the one opened.
    std::string changedUnder() const;
    // Makes sure the writes go to the file at path (see open); false when they cannot go to any.
    bool keepFile();
    void letGo();  // closes the connection: the session goes on in memory

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    std::string path_;
    std::map<std::string, Value, std::less<>> values_;
    // Keys whose last write did not reach the file; retried with the next writes.
    std::set<std::string, std::less<>> unsaved_;
    std::string notice_;
    int lastWriteCode_ = 0;  // SQLite's primary result code of the last write to the file
    bool warnedFailure_ = false;
    bool writeLog_ = false;
    bool inFile_ = false;  // the connection is to a file, not to memory
    StoreLock* lock_ = nullptr;
    // The file opened: its identity, and the size it had at least.
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    off_t size_ = 0;
};

}  // namespace engine
