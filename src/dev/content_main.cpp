// underrun_content: writes the content the game makes by code where a person can look at it or
// listen to it: every sound clip as a WAV file, the pictures as a contact sheet, and the terrain
// tileset the block maps show in Tiled. tools/content.sh builds and runs it. Exits 2 on a bad
// option or a file it cannot write.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

#include "content/Art.h"
#include "content/Sounds.h"
#include "dev/ContactSheet.h"
#include "engine/paint/canvas.h"

namespace {

// Each option given on the command line leads to its own writer, run in the order sounds, contact
// sheet, tileset, and the first that fails ends the program. The sound writer walks this list of
// names, asks the content code for each clip and encodes it by hand. The two picture writers each
// fill a texture store of their own, describe the image as a draw list and paint it on a software
// canvas, which saves the PNG. Writers report their own errors and return false, which main turns
// into the exit code.
const char* const kClips[] = {"footstep_0", "footstep_1", "footstep_2", "jump_0",    "jump_1",
                              "land",       "hit",        "swoosh",     "tap",       "cancel",
                              "ready",      "countdown",  "go",         "portal",    "unlock",
                              "record",     "best",       "challenge",  "music_run", "music_menu"};

// One clip as a 16-bit mono PCM WAV file.
bool writeWav(const engine::AudioClip& clip, const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    // WAV numbers are little-endian, so the lowest byte goes first whatever the byte order of the
    // machine.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.put(char(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.put(char(v));
        out.put(char(v >> 8));
    };
    const auto bytes = uint32_t(clip.samples.size() * 2);
    out.write("RIFF", 4);
    // The size leaves out the first 8 bytes of the file: 4 for "WAVE", 24 for the format chunk and
    // 8 for the data chunk's header make 36. A clip of 44100 samples has 88200 data bytes, so
    // 88236 is written.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(uint32_t(clip.sampleRate));
    // Bytes per second: one channel of 2-byte samples, so 44100 Hz gives 88200.
    u32(uint32_t(clip.sampleRate) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    // Clamping comes before the conversion, as a sample beyond 1 would wrap round to the other
    // sign in 16 bits. 0.5 becomes 16384 and -1 becomes -32767.
    for (float v : clip.samples)
        u16(uint16_t(int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767))));
    // Closing flushes what is still buffered, so a disk that fills up at the end also shows in the
    // result below.
    out.close();
    return bool(out);
}

bool writeSounds(const std::string& dir) {
    std::error_code ec;
    // A folder that already exists is no error here.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::cerr << "underrun_content: --sounds: cannot make " << dir << ": " << ec.message()
                  << "\n";
        return false;
    }
    for (const char* name : kClips) {
        const std::filesystem::path path =
            std::filesystem::path(dir) / (std::string(name) + ".wav");
        if (!writeWav(*content::sounds::get(name), path)) {
            std::cerr << "underrun_content: --sounds: cannot write " << path.string() << "\n";
            return false;
        }
    }
    return true;
}

bool writeContactSheet(const std::string& path) {
    engine::TextureStore store;
    content::art::makeAll(store);
    const dev::ContactSheet sheet = dev::contactSheet(store);
    std::string error;
    // The canvas may throw or savePng may return false; both leave their message in error for the
    // one report below.
    try {
        engine::SoftwareCanvas canvas(sheet.list.width, sheet.list.height);
        canvas.paint(sheet.list, store);
        if (canvas.savePng(path, error))
            return true;
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    std::cerr << "underrun_content: --contact-sheet: " << error << "\n";
    return false;
}

bool writeTileset(const std::string& path) {
    engine::TextureStore store;
    content::art::makeAll(store);
    engine::DrawList list;
    engine::DrawCommand copy;
    copy.kind = engine::DrawCommand::Kind::Texture;
    // The store must already hold the pictures, since the tileset is made from it.
    copy.texture = store.add("terrain tileset", content::art::terrainTileset(store));
    const engine::Bitmap* sheet = store.get(copy.texture);
    list.width = sheet->width;
    list.height = sheet->height;
    // Cleared to fully transparent, so see-through parts of the tiles stay so in the PNG.
    list.clear = {0, 0, 0, 0};
    // The target is exactly the bitmap's size, so the tiles are copied without scaling.
    copy.dst = {0, 0, float(sheet->width), float(sheet->height)};
    list.commands.push_back(copy);
    std::string error;
    try {
        engine::SoftwareCanvas canvas(list.width, list.height);
        canvas.paint(list, store);
        if (canvas.savePng(path, error))
            return true;
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    std::cerr << "underrun_content: --tileset: " << error << "\n";
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Writes Underrun's made-by-code sounds and pictures out for a person",
                 "underrun_content"};
    std::string soundDir, sheetPath;
    CLI::Option* sounds = cli.add_option(
        "--sounds", soundDir, "every sound clip as a 16-bit mono WAV file in this folder");
    CLI::Option* sheet =
        cli.add_option("--contact-sheet", sheetPath, "a PNG of every picture, and two scenes");
    std::string tilesetPath;
    CLI::Option* tileset =
        cli.add_option("--tileset", tilesetPath,
                       "the block maps' terrain tileset as PNG (assets/blocks/terrain.png)");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "underrun_content: " << e.what() << "\n";
        return 2;
    }
    if (!*sounds && !*sheet && !*tileset) {
        std::cerr
            << "underrun_content: give --sounds DIR, --contact-sheet PATH or --tileset PATH\n";
        return 2;
    }
    if (*sounds && !writeSounds(soundDir))
        return 2;
    if (*sheet && !writeContactSheet(sheetPath))
        return 2;
    if (*tileset && !writeTileset(tilesetPath))
        return 2;
    return 0;
}
