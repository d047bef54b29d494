// The saved state: a write committed to the WAL file, a read from memory, and the bare SQLite
// upsert that a write comes down to, on a database with the same settings.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/prefs.h"
#include "game_rig.h"
#include "save/SaveKeys.h"

namespace {

// The game folds the log back at every scene load; the benches do it this often, untimed, so
// the log stays as short as in play.
constexpr int kWritesPerCheckpoint = 1000;

std::string freshPath(const std::string& name) {
    const std::string path = bench::tempDir() + "/" + name;
    for (const char* suffix : {"", "-wal", "-shm"})
        std::remove((path + suffix).c_str());
    return path;
}

// Every key a store holds after some play.
void fillAsAfterPlay(engine::Prefs& prefs) {
    for (save::IntKey k : {save::HighScore, save::HasPlayed, save::VecesPerdido, save::Sonido,
                           save::Musica, save::Skin, save::skinsBrillando, save::questsBrillando,
                           save::masDeUnaSkin, save::Casilla_1, save::Casilla_2, save::Casilla_3,
                           save::PrimeraMision, save::SegundaMision, save::TerceraMision})
        prefs.setInt(k.name, 1);
    prefs.setString(save::ultimoDia.name, "05/03/2024 00:00:00");
    for (int n = 1; n <= save::challengeCount; ++n) {
        prefs.setInt(save::Mision(n), n);
        prefs.setInt(save::myList(n), 1);
    }
    prefs.checkpoint();
}

void BM_PrefsWrite(benchmark::State& state) {
    auto prefs = engine::Prefs::open(freshPath("write.db"));
    fillAsAfterPlay(*prefs);
    int value = 0;
    for (auto _ : state) {
        prefs->setInt(save::HighScore.name, ++value);
        if (value % kWritesPerCheckpoint == 0) {
            state.PauseTiming();
            prefs->checkpoint();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_PrefsWrite);

void BM_PrefsRead(benchmark::State& state) {
    auto prefs = engine::Prefs::open(freshPath("read.db"));
    fillAsAfterPlay(*prefs);
    for (auto _ : state)
        benchmark::DoNotOptimize(prefs->getInt(save::HighScore.name, save::HighScore.def));
}
BENCHMARK(BM_PrefsRead);

// A database with the store's settings and table, written through one prepared statement.
class BareStore {
public:
    explicit BareStore(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path);
        for (const char* sql :
             {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA wal_autocheckpoint=0",
              "CREATE TABLE t(key TEXT PRIMARY KEY NOT NULL, value NOT NULL)"})
            if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
                throw std::runtime_error(std::string(sql) + ": " + sqlite3_errmsg(db_));
        const char* upsert =
            "INSERT INTO t(key,value) VALUES(?,?) ON CONFLICT(key) DO UPDATE SET "
            "value=excluded.value";
        if (sqlite3_prepare_v3(db_, upsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error(std::string("prepare: ") + sqlite3_errmsg(db_));
    }
    ~BareStore() {
        sqlite3_finalize(upsert_);
        sqlite3_close(db_);
    }
    BareStore(const BareStore&) = delete;
    BareStore& operator=(const BareStore&) = delete;

    bool put(std::string_view key, int value) {
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert_, 2, value);
        const bool done = sqlite3_step(upsert_) == SQLITE_DONE;
        sqlite3_reset(upsert_);
        return done;
    }
    void checkpoint() {
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
};

void BM_SqliteUpsert(benchmark::State& state) {
    BareStore store(freshPath("bare.db"));
    // The same rows as the store's, so the key is found in a table of the same size.
    auto prefs = engine::Prefs::open(":memory:");
    fillAsAfterPlay(*prefs);
    for (const auto& [key, value] : prefs->entries())
        store.put(key, 1);
    store.checkpoint();
    int value = 0;
    for (auto _ : state) {
        if (!store.put(save::HighScore.name, ++value)) {
            state.SkipWithError("the upsert failed");
            return;
        }
        if (value % kWritesPerCheckpoint == 0) {
            state.PauseTiming();
            store.checkpoint();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_SqliteUpsert);

}  // namespace
