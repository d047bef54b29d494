// Opens a file of arbitrary bytes as the saved-state store and reads every key back. Whatever the
// file holds, the store must open (moving a file that is not ours aside), read each value as the
// type it holds, dump them as JSON that parses, and still take and keep a new value.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <variant>

#include "engine/log.h"
#include "engine/prefs.h"
#include "fuzz_check.h"

using engine::Prefs;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::clearScratch();
    engine::log::clearCaptured();
    const std::string path = (fuzz::scratchDir() / "prefs.db").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        std::unique_ptr<Prefs> prefs = Prefs::open(path);
        require(prefs != nullptr, "open never gives null");
        for (const auto& [key, value] : prefs->entries()) {
            require(prefs->hasKey(key), "every entry is a key");
            if (const int* v = std::get_if<int>(&value)) {
                require(prefs->getInt(key, *v ^ 1) == *v, "integer reads back");
                require(prefs->getString(key, "default") == "default", "integer is no text");
            } else {
                const std::string& s = std::get<std::string>(value);
                require(prefs->getString(key, "") == s, "text reads back");
                require(prefs->getInt(key, 7) == 7, "text is no integer");
            }
        }
        const nlohmann::json dump = nlohmann::json::parse(prefs->toJson(), nullptr, false);
        require(dump.is_object() && dump.size() == prefs->entries().size(), "dump is every entry");

        prefs->setInt("fuzz.written", 42);
        prefs->setString("fuzz.text", "kept");
        require(prefs->getInt("fuzz.written") == 42 && prefs->getString("fuzz.text", "") == "kept",
                "new values read back");
        prefs->deleteKey("fuzz.text");
        require(!prefs->hasKey("fuzz.text"), "deleted key is gone");
        prefs->checkpoint();
    }
    return 0;
}
