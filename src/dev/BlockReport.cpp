/*
 * Checks block maps at each speed in the run's range and reports the outcome as text or as one
 * JSON object. checkBlocks loads the maps it was pointed at together with their neighbours, checks
 * each block alone, then checks the seams between the pairs that can be laid. The seam pass takes
 * its single-block results from the cache that the first pass fills. Both passes add to one list
 * of faults, and that list decides between the results 0 and 1. The small functions before it turn
 * a check result into text lines or JSON values.
 */
#include "dev/BlockReport.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <regex>

#include <fmt/format.h>

#include "dev/BlockCheck.h"
#include "dev/BlockPictures.h"
#include "dev/CoursePairs.h"
#include "dev/CourseRun.h"
#include "scenes/RunSettings.h"

namespace dev {
namespace {

namespace fs = std::filesystem;
namespace run = scenes::run;
using nlohmann::json;

// NN of block_NN.json, or 0.
int indexInName(const std::string& path) {
    // The whole file name has to match, with exactly two digits: block_07.json gives 7, while
    // block_7.json and block_07.json.bak give 0. Since 0 means no index, block_00.json counts as a
    // file without one.
    static const std::regex name(R"(block_(\d\d)\.json)");
    std::smatch m;
    const std::string file = fs::path(path).filename().string();
    return std::regex_match(file, m, name) ? std::stoi(m[1]) : 0;
}

// The block maps of a folder, by index.
std::map<int, content::BlockMap> loadFolder(const std::string& dir) {
    std::vector<std::string> files;
    std::error_code ec;
    // With an error code passed in, a folder that cannot be opened gives an empty loop instead of
    // an exception, so the code has to be tested afterwards.
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (indexInName(entry.path().string()))
            files.push_back(entry.path().string());
    if (ec)
        throw content::BlockMapError(dir + ": cannot read the folder (" + ec.message() + ")");
    // Directory order is unspecified; sorting makes the same broken map the one reported on every
    // run, because the first failing load throws out of the loop.
    std::sort(files.begin(), files.end());
    std::map<int, content::BlockMap> out;
    for (const std::string& f : files) {
        content::BlockMap m = loadBlockFile(f);
        out.emplace(m.index, std::move(m));
    }
    return out;
}

// Measures from the left edge of the hazard's own slot, so a hazard in the following block is
// given in that block's metres and not in the checked one's.
float inBlock(const HazardCheck& h, float x) {
    return x - CourseRun::slotLeft(h.slot);
}

std::string windowText(const Window& w) {
    if (!w.clears)
        return "none";
    return fmt::format("{:.0f} ms: {:.0f}..{:.0f} ms, {:.1f}..{:.1f} m before", w.ms(),
                       w.earliest.ms, w.latest.ms, w.earliest.metres, w.latest.metres);
}

// A window that does not clear becomes null, which a reader of the JSON can tell apart from a
// window of 0 ms.
json windowJson(const Window& w) {
    if (!w.clears)
        return nullptr;
    return {{"ms", w.ms()},
            {"earliest", {{"ms", w.earliest.ms}, {"m", w.earliest.metres}}},
            {"latest", {{"ms", w.latest.ms}, {"m", w.latest.metres}}}};
}

// The block value is an offset from the checked slot: 0 is the checked block, 1 the one after it.
// The fault and narrowest keys appear only when there is something to put in them, so a reader
// must allow for their absence.
json speedJson(const SpeedCheck& s) {
    json hazards = json::array();
    for (const HazardCheck& h : s.hazards)
        hazards.push_back({{"name", h.name},
                           {"kind", h.kind},
                           {"block", h.slot - kCheckedSlot},
                           {"left", inBlock(h, h.left)},
                           {"right", inBlock(h, h.right)},
                           {"needs", h.needs},
                           {"laidAhead", h.laidAhead},
                           {"tap", windowJson(h.tap)},
                           {"hold", windowJson(h.hold)}});
    json j = {{"speed", s.speed}, {"clears", s.clears}, {"hazards", hazards}};
    if (!s.clears)
        j["fault"] = s.fault;
    if (!s.narrowest.empty())
        j["narrowest"] = {{"hazard", s.narrowest}, {"ms", s.narrowestMs}};
    return j;
}

// Failure is tested first, so narrowest is read only for a check that clears; there an empty name
// means that no hazard needed a jump.
void writeSpeed(std::ostream& out, const std::string& what, const SpeedCheck& s) {
    if (!s.clears) {
        out << what << " speed " << s.speed << ": CANNOT be cleared: " << s.fault << "\n";
    } else if (s.narrowest.empty()) {
        out << what << " speed " << s.speed << ": clears, no jump needed\n";
    } else {
        out << what << " speed " << s.speed
            << fmt::format(": clears; narrowest window {:.0f} ms ({})\n", s.narrowestMs,
                           s.narrowest);
    }
    for (const HazardCheck& h : s.hazards) {
        out << fmt::format("    {} ({}, {:.1f}-{:.1f} m", h.name, h.kind, inBlock(h, h.left),
                           inBlock(h, h.right));
        if (h.slot != kCheckedSlot)
            out << " of the next block";
        out << "): ";
        // The windows are printed only when a tap or a hold does the job. Apart from the fixed
        // words tap, hold and none, the text in needs is printed as it stands.
        if (h.needs == "tap" || h.needs == "hold")
            out << (h.needs == "tap" ? "a tap clears it" : "needs a hold") << "; tap "
                << windowText(h.tap) << "; hold " << windowText(h.hold);
        else if (h.needs == "none")
            out << "no jump clears it";
        else
            out << h.needs;
        if (h.kind == "walker")
            out << fmt::format(" (its block laid {:.1f} m ahead)", h.laidAhead);
        out << "\n";
    }
}

std::string nameOf(const content::BlockMap& m) {
    return fs::path(m.file).filename().string();
}

}  // namespace

content::BlockMap loadBlockFile(const std::string& path) {
    int index = indexInName(path);
    if (!index) {
        // Named otherwise: the map's own index, checked by the loader like the rest. Read as
        // the loader reads, so a pipe or an endless file is refused rather than waited on.
        json j = json::parse(content::readBlockFile(path), nullptr, false);
        // Parsing was told not to throw, so malformed JSON gives a discarded value that is not an
        // object. The index then stays 0 and loadBlockMap is left to judge the file. If several
        // properties are named index, the last integer one wins.
        if (j.is_object() && j.contains("properties") && j["properties"].is_array())
            for (const json& p : j["properties"])
                if (p.is_object() && p.value("name", "") == "index" && p.contains("value") &&
                    p["value"].is_number_integer())
                    index = p["value"].get<int>();
    }
    return content::loadBlockMap(path, run::kBlockWidth, index);
}

// Faults are collected rather than returned at once, so one failing block does not hide the next.
// Only maps that cannot be loaded, a folder with no maps, or a picture that cannot be written end
// the call early with 2.
int checkBlocks(const BlockCheckOptions& o, std::ostream& out, std::ostream& err) {
    std::map<int, content::BlockMap> folder;
    std::vector<int> checked;
    // Declared outside the try because start may refer to it for the rest of the function.
    content::BlockMap shippedStart;
    try {
        std::error_code ec;
        if (fs::is_directory(o.path, ec)) {
            folder = loadFolder(o.path);
            for (const auto& [index, map] : folder)
                checked.push_back(index);
            if (folder.empty()) {
                err << "underrun: --check-blocks: " << o.path << ": no block_NN.json maps in it\n";
                return 2;
            }
        } else {
            content::BlockMap one = loadBlockFile(o.path);
            // Its neighbours are the maps beside it, the seams it makes with them checked too.
            const fs::path dir = fs::path(o.path).parent_path();
            // Only a numbered file gets neighbours. A map named otherwise is checked alone, and
            // its seams are limited to a pair of the block with itself, if that can be laid.
            if (indexInName(o.path)) {
                try {
                    // A bare file name has an empty parent path, which stands for the current
                    // folder.
                    folder = loadFolder(dir.empty() ? "." : dir.string());
                } catch (const content::BlockMapError&) {
                    folder.clear();  // a broken neighbour is its own check's business
                }
            }
            // The folder scan has normally read this map already, and emplace does not replace an
            // existing entry, so the old one has to go before the map goes in below.
            folder.erase(one.index);
            checked.push_back(one.index);
            folder.emplace(one.index, std::move(one));
        }
        shippedStart = content::loadBlockMap(
            std::string(UNDERRUN_ASSET_DIR) + "/blocks/block_01.json", run::kBlockWidth, 1);
    } catch (const content::BlockMapError& e) {
        err << "underrun: --check-blocks: " << e.what() << "\n";
        return 2;
    }
    if (!o.picturesDir.empty()) {
        std::error_code ec;
        // The error is not read here: what matters is whether the folder exists afterwards, which
        // also covers one that was there before.
        fs::create_directories(o.picturesDir, ec);
        if (!fs::is_directory(o.picturesDir, ec)) {
            err << "underrun: --pictures: cannot make the folder '" << o.picturesDir << "'\n";
            return 2;
        }
    }
    // Every block starts after the start block, its own folder's when it has one.
    const content::BlockMap& start = folder.count(1) ? folder.at(1) : shippedStart;

    json report = {{"blocks", json::array()}};
    std::vector<std::string> faults;
    // Each block's own check at each speed, made once: the checked blocks' and, for the seams,
    // their neighbours'.
    std::map<std::pair<int, int>, SpeedCheck> alone;
    // Runs a check on first use and returns the stored one after that. Inserting into a std::map
    // does not move its entries, so a returned reference stays valid while later calls add more;
    // the seam loop holds two of them at once.
    auto aloneAt = [&](int index, int speed) -> const SpeedCheck& {
        auto it = alone.find({index, speed});
        if (it == alone.end())
            it = alone.emplace(std::pair{index, speed}, checkBlock(folder.at(index), start, speed))
                     .first;
        return it->second;
    };
    for (int index : checked) {
        const content::BlockMap& map = folder.at(index);
        const std::string name = nameOf(map);
        json speeds = json::array();
        std::vector<SpeedCheck> results;
        // Both ends are included, so the top speed is checked too.
        for (int speed = run::kStartSpeed; speed <= run::kTopSpeed; ++speed) {
            const SpeedCheck& s = aloneAt(index, speed);
            if (!o.json)
                writeSpeed(out, name, s);
            if (!s.clears)
                faults.push_back(fmt::format("{} at speed {}: {}", name, speed, s.fault));
            speeds.push_back(speedJson(s));
            // Copied in order of speed, one entry for each panel of the picture.
            results.push_back(s);
        }
        report["blocks"].push_back({{"file", name}, {"index", index}, {"speeds", speeds}});
        if (!o.picturesDir.empty()) {
            const std::string picture =
                (fs::path(o.picturesDir) / (fs::path(name).stem().string() + ".png")).string();
            std::string error;
            if (!writeBlockPicture(map, start, results, picture, error)) {
                err << "underrun: --pictures: " << error << "\n";
                return 2;
            }
        }
    }

    // The seams: every pair the generator may lay with a checked block on one side.
    int seams = 0, played = 0;
    std::optional<SeamCheck> narrowest;
    json seamFaults = json::array();
    auto seamJson = [&](const SeamCheck& s) {
        json j = {{"after", nameOf(folder.at(s.after))},
                  {"before", nameOf(folder.at(s.before))},
                  {"speed", s.speed},
                  {"clears", s.clears},
                  {"played", s.played}};
        if (s.hasRoom)
            j["room"] = {{"ms", s.roomMs}, {"m", s.roomMetres}};
        if (!s.clears)
            j["fault"] = s.fault;
        if (s.played)
            j["pair"] = speedJson(s.result);
        return j;
    };
    // A pair is kept when both maps are loaded and at least one was asked for. If only block 5 is
    // checked, with 3 and 8 beside it, the pairs (3, 5) and (5, 8) are looked at and (3, 8) is
    // passed over.
    for (auto [a, b] : layablePairs()) {
        if (!folder.count(a) || !folder.count(b))
            continue;
        if (std::find(checked.begin(), checked.end(), a) == checked.end() &&
            std::find(checked.begin(), checked.end(), b) == checked.end())
            continue;
        // Picks the side to ask first. When the checked block already fails at a speed, the
        // neighbour's check at that speed need not be run.
        const bool aChecked = std::find(checked.begin(), checked.end(), a) != checked.end();
        for (int speed = run::kStartSpeed; speed <= run::kTopSpeed; ++speed) {
            // A block that cannot be cleared alone is told above; its seams wait for it.
            if (!aloneAt(aChecked ? a : b, speed).clears)
                continue;
            const SpeedCheck& first = aloneAt(a, speed);
            const SpeedCheck& second = aloneAt(b, speed);
            if (!first.clears || !second.clears)
                continue;
            // Counts a pair once for each speed that gets this far: two pairs at three speeds,
            // with one skipped because a block fails alone, add 5.
            ++seams;
            SeamCheck seam = checkSeam(folder.at(a), first, folder.at(b), second, start);
            played += seam.played;
            if (!seam.clears) {
                const std::string what =
                    fmt::format("{} then {}", nameOf(folder.at(a)), nameOf(folder.at(b)));
                faults.push_back(fmt::format("{} at speed {}: {}", what, speed, seam.fault));
                if (!o.json)
                    writeSpeed(out, what, seam.result);
                seamFaults.push_back(seamJson(seam));
            } else if (seam.hasRoom && (!narrowest || seam.roomMs < narrowest->roomMs)) {
                // Only seams that clear and have a room figure compete. The comparison is strict,
                // so of two equal rooms the one met first stays.
                narrowest = seam;
            }
        }
    }
    report["seams"] = {{"checked", seams}, {"played", played}, {"failures", seamFaults}};
    // Left out when no clearing seam had a room figure, just as the text line drops its ending.
    if (narrowest)
        report["seams"]["narrowest"] = seamJson(*narrowest);
    report["clears"] = faults.empty();
    // The JSON is written in one go at the end, and the text lines above are held back in this
    // mode, so the output is a single object that can be parsed whole.
    if (o.json) {
        out << report.dump(2) << "\n";
    } else {
        out << "seams: " << seams << " pairs and speeds checked, " << played
            << " of them played as a pair";
        if (narrowest)
            out << fmt::format(
                "; the narrowest: {} then {} at speed {}, {:.0f} ms ({:.1f} m) from the landing "
                "to the latest take-off",
                nameOf(folder.at(narrowest->after)), nameOf(folder.at(narrowest->before)),
                narrowest->speed, narrowest->roomMs, narrowest->roomMetres);
        out << "\n";
        for (const std::string& f : faults)
            out << "CANNOT be cleared: " << f << "\n";
        if (faults.empty())
            out << "every block and seam can be cleared at every speed from " << run::kStartSpeed
                << " to " << run::kTopSpeed << "\n";
    }
    return faults.empty() ? 0 : 1;
}

}  // namespace dev
