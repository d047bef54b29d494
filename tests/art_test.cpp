// The game's procedural pictures and the animation controllers built on them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "content/Art.h"
#include "dev/ContactSheet.h"
#include "engine/animation.h"
#include "engine/paint/canvas.h"
#include "engine/render.h"
#include "engine_fixture.h"

using engine::Bitmap;
using engine::Color;
using engine::TextureStore;

namespace {

// Joins the parts into a picture name, so runner(3, "jump") gives "runner_3_jump". The skin number
// is not checked here; the tests pass 1 to 6, the skins that have their own pictures.
std::string runner(int skin, const std::string& what) {
    return "runner_" + std::to_string(skin) + "_" + what;
}

// Gives ten names for one skin: run_0 to run_5, then the four poses. The order matters to
// AnimationFramesMove, which compares neighbours in this list and drops the last name, so the
// portrait has to stay at the end.
std::vector<std::string> runnerPictures(int skin) {
    std::vector<std::string> names;
    for (int k = 0; k < 6; ++k)
        names.push_back(runner(skin, "run_" + std::to_string(k)));
    for (const char* pose : {"jump", "fall", "idle", "portrait"})
        names.push_back(runner(skin, pose));
    return names;
}

// Gives the names of a four-frame cycle, so framesOf("lava") runs from "lava_0" to "lava_3", in
// the order in which loopController is expected to play them.
std::vector<std::string> framesOf(const std::string& what) {
    std::vector<std::string> names;
    for (int k = 0; k < 4; ++k)
        names.push_back(what + "_" + std::to_string(k));
    return names;
}

// Icons share one rule, square and at least 96 pixels wide, so a new one needs only its name here.
// Canvas pictures of other shapes have their exact sizes in the table of
// CanvasPicturesHaveTheirPixelSizes.
const char* const kIcons[] = {
    "ui_pause",    "ui_play",    "ui_info",       "ui_home",        "ui_restart",  "ui_video",
    "ui_close",    "ui_check",   "ui_sound_on",   "ui_sound_off",   "ui_music_on", "ui_music_off",
    "ui_skins",    "ui_quests",  "ui_arrow_left", "ui_arrow_right", "ui_lock",     "ui_ring",
    "ui_calm_off", "ui_calm_on", "ui_stats"};
// Both the scale check and the sideways seam check go through this list, so a background added
// here must be 12 m high and must tile.
const char* const kBackgrounds[] = {"bg_sky", "bg_hills", "bg_nether_sky", "bg_nether_rocks"};

// GoogleTest builds a new fixture for each test, so each one starts from a store that makeAll has
// filled exactly once. The tests on versions and counts rely on that.
class ArtTest : public ::testing::Test {
protected:
    ArtTest() { content::art::makeAll(store); }

    // Looks a picture up by name. A missing one fails the test but does not stop it: the caller
    // gets an empty bitmap, which is static so that the returned reference stays valid after the
    // call.
    const Bitmap& picture(const std::string& name) const {
        const Bitmap* b = store.get(store.find(name));
        EXPECT_NE(b, nullptr) << name;
        static const Bitmap empty;
        return b ? *b : empty;
    }

    TextureStore store;
};

// Sums the absolute differences of the four channels, from 0 for equal colours to 1020. For
// example (10, 20, 30, 255) against (12, 19, 30, 255) gives 2 + 1 + 0 + 0 = 3. The channels widen
// to int before subtracting, so a negative difference does not wrap.
int channelDistance(Color a, Color b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(a.a - b.a);
}

// Sizes are compared in metres, as pixels divided by the sprite's pixels per unit, so a picture
// may be redrawn at a finer resolution as long as its scale follows.
TEST_F(ArtTest, WorldPicturesCoverTheirSizeInMetresWithTheirPivot) {
    struct Case {
        std::string name;
        float widthM, heightM;
        // A fraction of the height measured upwards: 0 is the bottom edge, for things that stand
        // on the ground, and 0.5 the centre. Bitmap rows count the other way, with row 0 at the
        // top.
        float pivotY;
    };
    std::vector<Case> cases = {
        {"tile_grass", 1, 1, 0.5f},
        {"tile_dirt", 1, 1, 0.5f},
        {"tile_stone", 1, 1, 0.5f},
        {"tile_netherrack", 1, 1, 0.5f},
        {"tile_netherrack_top", 1, 1, 0.5f},
        {"crate", 1, 1, 0.5f},
        {"cobweb", 1, 1, 0.5f},
        {"spikes", 1, 0.8f, 0},
        {"cactus", 0.625f, 1.5f, 0},
        {"portal_in", 2, 3, 0},
        {"portal_out", 2, 3, 0},
        {"spark", 0.3f, 0.3f, 0.5f},
    };
    // The animated pictures are listed frame by frame, so one frame with a different size or
    // pivot, which would make the figure jump as it plays, is caught.
    for (int k = 0; k < 4; ++k) {
        std::string n = std::to_string(k);
        cases.push_back({"lava_" + n, 1, 1, 0.5f});
        cases.push_back({"creeper_" + n, 0.9f, 1.5f, 0});
        cases.push_back({"skeleton_" + n, 0.9f, 1.7f, 0});
        cases.push_back({"dust_" + n, 1.2f, 0.5f, 0});
    }
    // The runner's pictures leave room above the 1.3 m body for hats.
    for (int s = 1; s <= 6; ++s)
        for (auto& n : runnerPictures(s))
            cases.push_back({n, 1.0f, 1.7f, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Sprite s = content::art::sprite(store, c.name);
        const Bitmap& b = picture(c.name);
        // The 0.1 m of slack is needed because a size in metres need not be a whole number of
        // pixels: at 32 pixels per metre, 1.7 m would be 54.4 pixels.
        EXPECT_NEAR(float(b.width) / s.pixelsPerUnit, c.widthM, 0.1f);
        EXPECT_NEAR(float(b.height) / s.pixelsPerUnit, c.heightM, 0.1f);
        EXPECT_FLOAT_EQ(s.pivot.x, 0.5f);
        EXPECT_FLOAT_EQ(s.pivot.y, c.pivotY);
    }
}

TEST_F(ArtTest, CanvasPicturesHaveTheirPixelSizes) {
    struct Case {
        const char* name;
        int w, h;
    };
    const Case cases[] = {
        {"ui_panel", 256, 256},        {"ui_button", 256, 96},        {"logo", 1024, 256},
        {"ui_map", 768, 432},          {"bg_sky", 512, 256},          {"bg_hills", 512, 256},
        {"bg_nether_sky", 512, 256},   {"bg_nether_rocks", 512, 256}, {"ui_howto_stuck", 320, 224},
        {"ui_howto_portal", 320, 224}, {"ui_howto_shield", 320, 224}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(picture(c.name).width, c.w);
        EXPECT_EQ(picture(c.name).height, c.h);
    }
    for (const char* n : kIcons) {
        SCOPED_TRACE(n);
        EXPECT_EQ(picture(n).width, picture(n).height);
        EXPECT_GE(picture(n).width, 96);
    }
    // The table above fixes these pictures at 256 pixels high, so a height of 12 m means 256 / 12,
    // about 21.33 pixels per metre.
    for (const char* n : kBackgrounds)
        EXPECT_FLOAT_EQ(256 / content::art::sprite(store, n).pixelsPerUnit, 12) << n;
}

// One picture stands for each way of placing a sprite. The values are compared without the 0.1 m
// slack of the size test, so a small drift in scale or pivot shows up here.
TEST_F(ArtTest, EveryKindOfPlacementGivesItsExactPivotAndScale) {
    struct Case {
        const char* name;
        // The pivot may lie off centre sideways too: best_marker's is 5.5 / 44 = 0.125, an eighth
        // of the way across from the left.
        float pivotX, pivotY, pixelsPerMetre;
    };
    const Case cases[] = {
        {"tile_stone", 0.5f, 0.5f, 32},       {"skeleton_2", 0.5f, 0, 32},
        {"runner_4_portrait", 0.5f, 0, 128},  {"bg_nether_sky", 0.5f, 0.5f, 256 / 12.0f},
        {"ui_lock", 0.5f, 0.5f, 100},         {"logo", 0.5f, 0.5f, 100},
        {"best_marker", 5.5f / 44, 0.5f, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Sprite s = content::art::sprite(store, c.name);
        EXPECT_EQ(s.texture, store.find(c.name));
        EXPECT_FLOAT_EQ(s.pivot.x, c.pivotX);
        EXPECT_FLOAT_EQ(s.pivot.y, c.pivotY);
        EXPECT_FLOAT_EQ(s.pixelsPerUnit, c.pixelsPerMetre);
    }
}

// Compares the number of pictures and the version of each before and after another makeAll. An
// unchanged version means the picture was not replaced, even by an identical one.
TEST_F(ArtTest, SecondCallAddsAndChangesNothing) {
    size_t count = store.size();
    std::vector<int> versions;
    for (auto& n : dev::pictureNames())
        versions.push_back(store.version(store.find(n)));
    content::art::makeAll(store);
    EXPECT_EQ(store.size(), count);
    std::vector<int> after;
    for (auto& n : dev::pictureNames())
        after.push_back(store.version(store.find(n)));
    EXPECT_EQ(after, versions);
    // An unlisted picture would make the store larger than the list. The tests that walk
    // dev::pictureNames() would pass it by, so the two counts have to agree.
    EXPECT_EQ(count, dev::pictureNames().size()) << "the store holds exactly the listed pictures";
}

// Fills a second store from nothing and compares pixels, so a picture that depended on an unseeded
// random source or on state left by the first pass would fail.
TEST_F(ArtTest, PicturesAreTheSameEveryTime) {
    TextureStore again;
    content::art::makeAll(again);
    for (auto& n : dev::pictureNames()) {
        const Bitmap* b = again.get(again.find(n));
        ASSERT_NE(b, nullptr) << n;
        EXPECT_TRUE(b->pixels == picture(n).pixels) << n;
    }
}

// Headless, a store lets the pictures' pixels go once it knows their sizes, and draws a picture
// again, the same, the first time its pixels are asked for.
TEST_F(ArtTest, PicturesLetGoAreDrawnAgainTheSameWhenAskedFor) {
    TextureStore lean;
    // Set before makeAll, so that the pictures are added under this rule and only their sizes stay
    // behind.
    lean.keepPixels(false);
    content::art::makeAll(lean);
    for (auto& n : dev::pictureNames()) {
        SCOPED_TRACE(n);
        const engine::TextureId id = lean.find(n);
        // An assertion, because the pixel comparisons below mean something only if both stores
        // give the same id to the same name.
        ASSERT_EQ(id, store.find(n)) << "the same ids, in the same order";
        const Bitmap* sized = lean.measure(id);
        ASSERT_NE(sized, nullptr);
        EXPECT_EQ(sized->width, picture(n).width);
        EXPECT_EQ(sized->height, picture(n).height);
        EXPECT_TRUE(sized->pixels.empty()) << "let go";
        // Taken after the pixels were let go and before get draws them again, so the check below
        // spans exactly that redraw.
        const int version = lean.version(id);
        const Bitmap* drawn = lean.get(id);
        ASSERT_NE(drawn, nullptr);
        EXPECT_TRUE(drawn->pixels == picture(n).pixels);
        EXPECT_EQ(lean.version(id), version) << "the same picture: nothing to upload again";
    }
    // Counts how often the picture is drawn: 1 once its size is known, 2 after the first get, and
    // still 2 after the second get, which finds the pixels kept.
    int made = 0;
    lean.add("counted", std::function<Bitmap()>([&made] {
                 ++made;
                 return Bitmap(3, 2, {1, 2, 3, 255});
             }));
    const engine::TextureId id = lean.find("counted");
    EXPECT_EQ(lean.measure(id)->width, 3);
    EXPECT_EQ(made, 1) << "measuring draws nothing";
    lean.get(id);
    lean.get(id);
    EXPECT_EQ(made, 2) << "drawn again once, then kept";
    // Once get has drawn the picture, measure sees the pixels as well: 3 by 2 makes 6.
    EXPECT_EQ(lean.measure(id)->pixels.size(), size_t(6));
}

// How much the colour changes across the join before column `at` (wrapping round the sides):
// the mean of a few columns on each side, so dithering and texture noise average out.
double toneStep(const Bitmap& b, int at) {
    constexpr int band = 4;
    double total = 0;
    for (int y = 0; y < b.height; ++y) {
        // Each side is summed before the two are compared, so noise cancels: columns of 10, 14,
        // 10, 14 against 14, 10, 14, 10 both sum to 48 and give no step, though each pair differs
        // by 4.
        int left[4] = {}, right[4] = {};
        for (int i = 0; i < band; ++i) {
            // Adding the width keeps the left index from going negative: for at = 0 and a width of
            // 512, the first left column is (0 - 1 + 512) % 512 = 511, the picture's right edge.
            Color l = b.get((at - 1 - i + b.width) % b.width, y), r = b.get((at + i) % b.width, y);
            const uint8_t lc[4] = {l.r, l.g, l.b, l.a}, rc[4] = {r.r, r.g, r.b, r.a};
            for (int k = 0; k < 4; ++k) {
                left[k] += lc[k];
                right[k] += rc[k];
            }
        }
        for (int k = 0; k < 4; ++k)
            total += std::abs(left[k] - right[k]) / double(band);
    }
    // The result is the mean over the rows of a difference summed over four channels, so it does
    // not grow with the picture's height.
    return total / b.height;
}

TEST_F(ArtTest, BackgroundsJoinSeamlesslySideways) {
    for (const char* n : kBackgrounds) {
        SCOPED_TRACE(n);
        const Bitmap& b = picture(n);
        // The join of the right side to the left must be no rougher than the picture's own
        // columns are to their neighbours.
        double inner = 0;
        // These bounds keep both bands of four columns inside the picture, so the true seam never
        // enters the average it is measured against.
        for (int at = 4; at + 4 <= b.width; ++at)
            inner += toneStep(b, at);
        // The loop runs from 4 to width - 4 inclusive, which is width - 7 joins: 505 for a width
        // of 512.
        inner /= b.width - 7;
        double seam = toneStep(b, 0);
        // The limit grows with the picture's own roughness, and the added 1 leaves room where the
        // inside is almost flat. An inner mean of 2 allows a seam of up to 4.
        EXPECT_LE(seam, 1.5 * inner + 1) << "seam " << seam << ", inside " << inner;
    }
}

TEST_F(ArtTest, SkiesAreOpaqueAndForegroundLayersHaveClearTops) {
    struct Case {
        const char* name;
        bool clearTop;
    };
    const Case cases[] = {
        {"bg_sky", false}, {"bg_nether_sky", false}, {"bg_hills", true}, {"bg_nether_rocks", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap& b = picture(c.name);
        for (int x = 0; x < b.width; ++x) {
            // The bottom row must be solid in both kinds of layer, or a gap would show below the
            // hills and rocks.
            EXPECT_EQ(b.get(x, b.height - 1).a, 255) << "bottom, x " << x;
            // Row 0 is the top, so this covers the upper quarter, 64 rows of 256. There a
            // foreground layer must be fully clear to let the sky behind it show.
            for (int y = 0; y < b.height / 4; ++y)
                ASSERT_EQ(b.get(x, y).a, c.clearTop ? 0 : 255) << x << "," << y;
        }
    }
}

TEST_F(ArtTest, FiguresAreOpaqueShapesOnClearGroundAndStandOnTheirPivot) {
    // Walkers, the runner and the spikes stand on their pivot; a rising puff or a web need not.
    std::vector<std::pair<std::string, bool>> names = {
        {"spikes", true}, {"cactus", true}, {"cobweb", false}, {"spark", false}};
    for (int s = 1; s <= 6; ++s)
        for (auto& n : runnerPictures(s))
            names.push_back({n, true});
    // The name is turned into a std::string because comparing a const char* with a literal would
    // compare addresses, not text. The result marks creepers and skeletons as standing and dust as
    // not.
    for (const char* what : {"creeper", "skeleton", "dust"})
        for (auto& n : framesOf(what))
            names.push_back({n, std::string(what) != "dust"});
    for (auto& [n, stands] : names) {
        SCOPED_TRACE(n);
        const Bitmap& b = picture(n);
        // Only the top corners are tested, since feet or spikes may well fill the bottom ones.
        for (auto [x, y] : {std::pair{0, 0}, {b.width - 1, 0}})
            EXPECT_EQ(b.get(x, y).a, 0) << "top corner " << x;
        int opaque = 0;
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x)
                opaque += b.get(x, y).a == 255;
        // The two bounds catch a picture that is nearly empty or a nearly solid block. For 32 by
        // 48 pixels, 1536 in all, between 128 and 1382 must be opaque.
        EXPECT_GE(opaque, b.width * b.height / 12);
        EXPECT_LE(opaque, b.width * b.height * 9 / 10);
        if (stands) {
            bool touches = false;
            // Only full opacity counts as touching. With the pivot on the bottom edge, an empty
            // last row would leave the figure hovering above the ground.
            for (int x = 0; x < b.width; ++x)
                touches |= b.get(x, b.height - 1).a == 255;
            EXPECT_TRUE(touches) << "nothing on the bottom row, where the pivot is";
        }
    }
}

// Compares the 15 pairs of skins in three poses, always with a < b so that no pair is met twice
// and no skin meets itself.
TEST_F(ArtTest, TheSixSkinsLookDifferent) {
    for (const char* pose : {"idle", "run_2", "jump"})
        for (int a = 1; a <= 6; ++a)
            for (int b = a + 1; b <= 6; ++b) {
                const Bitmap& pa = picture(runner(a, pose));
                const Bitmap& pb = picture(runner(b, pose));
                // Must hold before the loop below, which indexes both pixel arrays by the size of
                // the first.
                ASSERT_EQ(pa.pixels.size(), pb.pixels.size());
                size_t differ = 0;
                for (size_t i = 0; i < pa.pixels.size(); ++i)
                    differ += pa.pixels[i] != pb.pixels[i];
                // More than an eighth of the whole picture must differ. The clear ground around
                // the figure counts in that total, so recolouring a small detail is not enough.
                EXPECT_GT(differ, pa.pixels.size() / 8) << pose << ": skins " << a << " and " << b;
            }
}

// Only neighbours in a list are compared, not the last frame with the first. For a skin that also
// covers the steps from run_5 to jump, jump to fall and fall to idle.
TEST_F(ArtTest, AnimationFramesMove) {
    std::vector<std::vector<std::string>> cycles = {framesOf("creeper"), framesOf("skeleton"),
                                                    framesOf("lava"), framesOf("dust")};
    for (int s = 1; s <= 6; ++s) {
        std::vector<std::string> poses = runnerPictures(s);
        poses.pop_back();  // the portrait is the standing pose, enlarged
        cycles.push_back(poses);
    }
    for (auto& cycle : cycles)
        for (size_t i = 0; i + 1 < cycle.size(); ++i)
            EXPECT_NE(picture(cycle[i]).pixels, picture(cycle[i + 1]).pixels)
                << cycle[i] << " and " << cycle[i + 1];
}

TEST_F(ArtTest, TheHowToScenesAreMadeOfTheGamesOwnPictures) {
    // Somewhere in the scene, drawn at twice its size, stands every solid pixel of the picture;
    // the scene's bottom edge may cut off its lower half (the ground runs on below the frame),
    // and the ink frame around the scene covers what lies under it.
    auto holds = [](const Bitmap& scene, const Bitmap& what) {
        constexpr int k = 2;
        // The search works in the small pictures' own pixels: a scene of 320 by 224 is treated as
        // 160 columns by 112 rows.
        const int rows = scene.height / k, columns = scene.width / k;
        auto framed = [&](int x, int y) {
            return x == 0 || y == 0 || x == columns - 1 || y == rows - 1;
        };
        // Half the height, rounded up, must fit above the bottom edge, while the full width must
        // fit sideways. A picture 32 pixels high in 112 rows can start as low as row 96, with 16
        // rows showing.
        for (int oy = 0; oy + (what.height + 1) / 2 <= rows; ++oy)
            for (int ox = 0; ox + what.width <= scene.width / k; ++ox) {
                bool all = true;
                for (int y = 0; y < what.height && oy + y < rows && all; ++y)
                    for (int x = 0; x < what.width && all; ++x) {
                        const engine::Color p = what.get(x, y);
                        // Pixels that are not fully opaque match anything, since the scene shows
                        // through them. The others are read at offset k / 2 inside their 2 by 2
                        // block and must match exactly, so a tinted or smoothed copy is not found.
                        all = p.a != 255 || framed(ox + x, oy + y) ||
                              scene.get((ox + x) * k + k / 2, (oy + y) * k + k / 2) == p;
                    }
                if (all)
                    return true;
            }
        return false;
    };
    struct Case {
        const char* scene;
        std::vector<const char*> pictures;
    };
    const Case cases[] = {
        {"ui_howto_stuck", {"cobweb", "tile_grass"}},
        {"ui_howto_portal", {"portal_in", "runner_1_run_2", "skeleton_0", "tile_netherrack_top"}},
        {"ui_howto_shield", {"creeper_1", "spikes", "lava_1"}},
    };
    for (const Case& c : cases)
        for (const char* p : c.pictures)
            EXPECT_TRUE(holds(picture(c.scene), picture(p))) << c.scene << " shows no " << p;
    // Shows that the search can fail. Without this, a search that accepted any picture would pass
    // the checks above.
    EXPECT_FALSE(holds(picture("ui_howto_stuck"), picture("portal_in")));
}

// The enlargement factor is worked out from the two widths and must be a whole number that fits
// the height too. One sample near the middle of each enlarged block is then compared with the
// standing pose.
TEST_F(ArtTest, PortraitIsTheStandingRunnerEnlarged) {
    for (int s = 1; s <= 6; ++s) {
        const Bitmap& idle = picture(runner(s, "idle"));
        const Bitmap& big = picture(runner(s, "portrait"));
        ASSERT_EQ(big.width % idle.width, 0);
        int k = big.width / idle.width;
        ASSERT_EQ(big.height, idle.height * k);
        for (int y = 0; y < idle.height; ++y)
            for (int x = 0; x < idle.width; ++x)
                ASSERT_EQ(big.get(x * k + k / 2, y * k + k / 2), idle.get(x, y)) << s;
    }
}

TEST_F(ArtTest, RunnerControllersOfferTheParametersAndShowTheirOwnSkin) {
    using Kind = engine::AnimatorController::ParamKind;
    struct Param {
        const char* name;
        Kind kind;
        float value;
    };
    const Param params[] = {{"runMultiplier", Kind::Float, 1}, {"quieto", Kind::Bool, 0},
                            {"salto", Kind::Trigger, 0},       {"cayendo", Kind::Bool, 0},
                            {"resetSalto", Kind::Trigger, 0},  {"isInmune", Kind::Bool, 0}};
    struct Case {
        int skin;
        // The skin whose pictures are expected, which differs from the one asked for when that is
        // out of range: 0 and 7 both fall back to skin 1 and the name "default".
        int shows;
        const char* name;
    };
    const Case cases[] = {{1, 1, "default"}, {2, 2, "korvak"}, {3, 3, "bilmo"},
                          {4, 4, "darvu"},   {5, 5, "quilto"}, {6, 6, "farnek"},
                          {0, 1, "default"}, {7, 1, "default"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skin);
        auto ctl = content::art::runnerController(store, c.skin);
        EXPECT_EQ(ctl->name, c.name);
        // Together with the lookups by name below, the equal count means the controller has these
        // six parameters and no others.
        ASSERT_EQ(ctl->parameters.size(), std::size(params));
        for (const Param& p : params) {
            int i = ctl->parameterIndex(p.name);
            // Stops here because a negative index would read outside the parameter list on the
            // next line.
            ASSERT_GE(i, 0) << p.name;
            EXPECT_EQ(ctl->parameters[i].kind, p.kind) << p.name;
            EXPECT_EQ(ctl->parameters[i].defaultValue, p.value) << p.name;
        }
        ASSERT_GE(ctl->stateIndex("run"), 0);
        EXPECT_EQ(ctl->defaultState, ctl->stateIndex("run"));
        const auto& run = ctl->states[ctl->stateIndex("run")];
        // The run clip's speed hangs on this parameter, whose default of 1 is checked above;
        // without the link, setting it would not change the animation's pace.
        EXPECT_EQ(run.speedParameter, "runMultiplier");
        EXPECT_TRUE(run.clip.loop);
        ASSERT_EQ(run.clip.frames.size(), 6u);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(run.clip.frames[k].texture,
                      store.find(runner(c.shows, "run_" + std::to_string(k))));
        for (const char* state : {"jump", "fall", "idle"}) {
            int i = ctl->stateIndex(state);
            ASSERT_GE(i, 0) << state;
            ASSERT_FALSE(ctl->states[i].clip.frames.empty());
            // A pose state may hold several frames, but they must all show that pose's one
            // picture.
            for (auto& f : ctl->states[i].clip.frames)
                EXPECT_EQ(f.texture, store.find(runner(c.shows, state))) << state;
        }
    }
}

// These controllers have a single looping state and need no parameters to play. The frames are
// checked in order, so a swapped pair would fail.
TEST_F(ArtTest, LoopControllersCycleTheirFrames) {
    for (const char* what : {"creeper", "skeleton", "lava"}) {
        SCOPED_TRACE(what);
        auto ctl = content::art::loopController(store, what);
        ASSERT_EQ(ctl->states.size(), 1u);
        EXPECT_EQ(ctl->states[0].name, "loop");
        EXPECT_TRUE(ctl->states[0].clip.loop);
        auto names = framesOf(what);
        ASSERT_EQ(ctl->states[0].clip.frames.size(), names.size());
        for (size_t k = 0; k < names.size(); ++k)
            EXPECT_EQ(ctl->states[0].clip.frames[k].texture, store.find(names[k]));
    }
}

// The runner's state machine driven the way the runner drives it.
class RunnerAnimationTest : public testsupport::EngineTest {
protected:
    // The pictures are made first because the controller takes its frames from the store. Renderer
    // and animator sit on the same object, which is how the animator's current frame reaches the
    // sprite that the test reads.
    RunnerAnimationTest() {
        content::art::makeAll(store);
        load([&](engine::Scene& s) {
            engine::GameObject& o = s.create("runner");
            renderer = &o.AddComponent<engine::SpriteRenderer>();
            anim = &o.AddComponent<engine::Animator>();
            anim->setController(content::art::runnerController(store, 3));
        });
    }
    void step() { anim->advance(1.0f / 60); }

    TextureStore store;
    // Set while the scene is built and owned by its object, so these pointers are good only as
    // long as that scene is loaded.
    engine::SpriteRenderer* renderer = nullptr;
    engine::Animator* anim = nullptr;
};

// The steps form one sequence: each starts in the state the one before left, so adding or moving a
// step changes what the later ones test.
TEST_F(RunnerAnimationTest, JumpFallLandAndStand) {
    struct Step {
        std::function<void(engine::Animator&)> act;
        const char* state;
        const char* picture;
    };
    // Makes an action that sets the named trigger when the step runs. Only the pointer to the name
    // is captured, which is enough for string literals, as they last for the whole program.
    auto trigger = [](const char* n) { return [n](engine::Animator& a) { a.SetTrigger(n); }; };
    auto flag = [](const char* n, bool v) {
        return [n, v](engine::Animator& a) { a.SetBool(n, v); };
    };
    const Step steps[] = {
        {[](engine::Animator&) {}, "run", "runner_3_run_0"},
        {trigger("salto"), "jump", "runner_3_jump"},
        {flag("cayendo", true), "fall", "runner_3_fall"},
        {flag("cayendo", false), "run", "runner_3_run_0"},
        // A short jump that ends while still rising comes back through "resetSalto".
        {trigger("salto"), "jump", "runner_3_jump"},
        {trigger("resetSalto"), "run", "runner_3_run_0"},
        {flag("quieto", true), "idle", "runner_3_idle"},
        {flag("quieto", false), "run", "runner_3_run_0"},
        // A "resetSalto" from landing after walking off an edge must not cut the next jump.
        {trigger("resetSalto"), "run", "runner_3_run_0"},
        {trigger("salto"), "jump", "runner_3_jump"},
    };
    for (const Step& s : steps) {
        s.act(*anim);
        // Two frames pass before the check, so a state that is entered and left again at once is
        // noticed: a leftover "resetSalto" could let the last jump begin and then end it on the
        // second frame.
        step();
        step();
        EXPECT_EQ(anim->currentState(), s.state);
        // The state's name alone would not show that the right skin is drawn, so the texture on
        // the renderer is compared as well.
        EXPECT_EQ(renderer->sprite.texture, store.find(s.picture)) << s.state;
    }
}

// The contact sheet (every picture, and two scenes at the game's scale) through the real painter.
TEST_F(ArtTest, ContactSheetPaintsThePicturesAsTheyAre) {
    const dev::ContactSheet sheet = dev::contactSheet(store);
    Bitmap out;
    ASSERT_TRUE(engine::paintToBitmap(sheet.list, store, out));

    // Opaque pixels come out of the painter as the picture holds them.
    for (auto& [name, r] : sheet.placed) {
        const Bitmap& b = picture(name);
        // The whole-number scale at which the sheet shows this picture, found from the width of
        // its place; the samples below need it to find the same pixel again.
        int k = int(r.w) / b.width;
        // Every third pixel both ways is enough here, about one in nine, and keeps the walk over
        // the whole sheet short.
        for (int py = 0; py < b.height; py += 3)
            for (int px = 0; px < b.width; px += 3) {
                Color c = b.get(px, py);
                // A pixel that is partly clear comes out mixed with what lies behind it, so only
                // opaque ones can be compared with the source.
                if (c.a != 255)
                    continue;
                Color got = out.get(int(r.x) + px * k + k / 2, int(r.y) + py * k + k / 2);
                // The allowance of 8 is for the four channels together, for example 2 in each,
                // which leaves room for rounding in the painter but not for a visible change of
                // colour.
                ASSERT_LE(channelDistance(got, c), 8) << name << " at " << px << "," << py;
            }
    }
}

}  // namespace
