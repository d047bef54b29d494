/*
 * Plays the game headless for hours of game time with random input and collects whatever breaks
 * its rules. run() makes one Launch after another on the same save file until the time or the
 * fault limit is used up. Within a launch, play() alternates input, one engine frame and check(),
 * while the scene-loaded hook closes the books of the run that ended and resets the counters for
 * the next. One random generator, seeded from the config, feeds the launches, their input and the
 * engine seeds. The memory samples of the launches are joined and judged at the end, and toJson()
 * turns the result into a report.
 */
#include "dev/Soak.h"
#include "dev/Autopilot.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <set>

#include "ads/anuncios.h"
#include "course/ObjectPooler.h"
#include "engine/ads.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/prefs.h"
#include "engine/ui.h"
#include "run/sceneController.h"
#include "save/ProcessFlags.h"
#include "save/SaveKeys.h"
#include "scenes/RunSettings.h"
#include "scenes/scenes.h"

// What is checked, frame by frame:
// - "HighScore" never falls, over the whole session;
// - in every run scene, each end screen shown counts "VecesPerdido" up exactly once, and nothing
//   else counts it up;
// - a run brings the runner back no more often than its ads controller's `maxAnuncios`;
// - the block pools keep the size they were made with, and the scene's object count stays
//   bounded;
// - two blocks laid next to each other are never copies of the same block;
// - resident memory, sampled every game minute, stays flat from the end of the first launch on.

namespace dev::soak {
namespace {

using engine::Engine;
using engine::GameObject;
using engine::Key;
using engine::PlatformEvent;
using engine::Vec2;

// AddressSanitizer keeps freed memory in quarantine, so resident memory grows under it whatever
// the game does; the figures are still given, the check is not made.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryIsMeasured = false;
#else
constexpr bool kMemoryIsMeasured = true;
#endif

// The second figure of statm is the resident size in pages: with 4096-byte pages, 25600 of them
// give 25600 * 4 = 102400 kB. If the file can't be read the result is 0, and run() makes no memory
// check from a start figure of 0.
long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Taken in turn by launch number, so launch 6 has Ready again. As the bot plays two launches out
// of every four, twelve launches give each behaviour once with the bot and once without: Ready
// falls on launch 0 with it and on launch 6 without.
const engine::AdBehaviour kBehaviours[] = {engine::AdBehaviour::Ready, engine::AdBehaviour::Never,
                                           engine::AdBehaviour::Error, engine::AdBehaviour::Fail,
                                           engine::AdBehaviour::Skip,  engine::AdBehaviour::Slow};

// Drawn evenly, except that giveInput() turns a fifth of the draws into MenuTocado, which so gets
// 0.2 + 0.8 / 15, about a quarter of the taps tried.
const char* const kMenuControls[] = {"MenuTocado",    "MostrarCharSelect",
                                     "MostrarQuests", "MostrarInfo",
                                     "GoBack",        "ChLeftArrow",
                                     "ChRightArrow",  "Perso1",
                                     "Perso2",        "Perso3",
                                     "Perso4",        "Perso5",
                                     "Perso6",        "MostrarInfoMap",
                                     "CerrarInfoMap"};

// Controls of the run scene with how often each is tried; a tap on one that is not on show is
// not made.
const std::pair<const char*, double> kRunControls[] = {{"botonDePausa", 0.2},
                                                       {"QuitarPausa", 4},
                                                       {"MostrarInfo", 1},
                                                       {"CerrarInfo", 3},
                                                       {"pausePanel/BackToMenu", 0.5},
                                                       {"ShowAd", 4},
                                                       {"Rendirse", 2},
                                                       {"CerrarError", 3},
                                                       {"RestartPartida", 3},
                                                       {"endPanel/BackToMenu", 1}};

// One launch of the game: its own platform, store connection, ad service and engine.
class Launch {
public:
    // The order matters: the flags are process-wide, so they are reset before a scene is built,
    // and the scenes and the load hook are in place before loadScene, so that the first scene is
    // counted too. `number` counts launches from 0 and picks the ad behaviour and whether the bot
    // plays.
    Launch(const Config& config, Result& result, std::mt19937_64& random, int number)
        : config_(config), result_(result), random_(random) {
        platform_ = engine::makeHeadlessPlatform(1280, 720);
        prefs_ = engine::Prefs::open(config.prefsPath);
        engine::LocalAdService::Settings ads;
        ads.behaviour = kBehaviours[number % std::size(kBehaviours)];
        ads_ = std::make_unique<engine::LocalAdService>(ads);
        engine_ = std::make_unique<Engine>(*platform_, *prefs_, *ads_, random_());
        save::flags = {};
        scenes::Settings settings;
        // Half the launches have the bot play the runs (long runs, the underworld), half leave
        // the jumping to chance (many deaths, offers and end screens).
        autopilot_ = number % 4 < 2;
        if (autopilot_)
            settings.bot = dev::addAutopilot;
        scenes::registerScenes(*engine_, settings);
        engine_->onSceneLoaded = [this](engine::Scene& s) { sceneLoaded(s); };
        engine_->loadScene(random_() % 3 == 0 ? "Run" : "Menu");
    }

    // Plays until the game quits or `seconds` of game time have passed.
    void play(double seconds) {
        Engine& e = *engine_;
        const double end = e.time().time + seconds;
        while (!e.quitRequested() && e.time().time < end && !tooManyFaults()) {
            giveInput();
            e.frame();
            ++result_.frames;
            ++framesThisScene_;
            check();
            // Game time of the whole session: result_.gameSeconds holds the earlier launches only,
            // until this one is added at the end of play().
            const double now = result_.gameSeconds + e.time().time;
            if (now >= nextRss_) {
                sampleRss();
                nextRss_ = now + 60;
            }
            if (config_.progressEvery > 0 && now >= nextProgress_) {
                std::fprintf(stderr,
                             "soak: %.1f h of game time, %d runs, %d end screens, %zu faults\n",
                             now / 3600, result_.runs, result_.endScreens, result_.faults.size());
                nextProgress_ = now + config_.progressEvery;
            }
        }
        // The launch may stop in the middle of a run, whose counts are still compared. This comes
        // before the launch's time is added below, as fault() adds the engine's clock to
        // gameSeconds itself and would otherwise count it twice.
        if (isRun_)
            closeRun();
        result_.gameSeconds += e.time().time;
    }

    void sampleRss() {
        const long kb = residentKb();
        rss.push_back(kb);
        result_.rssPeakKb = std::max(result_.rssPeakKb, kb);
    }

    std::vector<long> rss;
    // Both times are in session game time, not launch time. run() hands them from one launch to
    // the next, so short launches don't bring extra samples or progress lines.
    double nextRss_ = 0;
    double nextProgress_ = 0;

private:
    bool tooManyFaults() const { return result_.faults.size() >= config_.maxFaults; }

    // Faults beyond maxFaults are dropped; reaching that number also ends play() and the loop in
    // run().
    void fault(const std::string& what) {
        if (!tooManyFaults())
            result_.faults.push_back(fmt::format("{:.1f} s of game time: {}",
                                                 result_.gameSeconds + engine_->time().time, what));
    }

    double chance() { return std::uniform_real_distribution<double>(0, 1)(random_); }

    // Also called when a run is restarted as a new "Run" scene. The old run must be closed before
    // its counters are set to zero, and lastCount_ is read afresh so that only changes within this
    // run count. Emptying pools_ makes check() record the new scene's pool sizes.
    void sceneLoaded(engine::Scene& s) {
        if (isRun_)
            closeRun();
        isRun_ = s.name() == "Run";
        framesThisScene_ = 0;
        if (isRun_) {
            ++result_.runs;
            countedUp_ = 0;
            endShown_ = 0;
            revivals_ = 0;
            wasDead_ = false;
            endWasActive_ = false;
            pools_.clear();
            reportedAt_.clear();
            objectsAtStart_ = 0;
            lastCount_ = readCount();
        } else {
            ++result_.menuVisits;
        }
    }

    int readCount() const { return save::read(*prefs_, save::VecesPerdido); }

    // The end of one run scene: its end screens and counts must agree.
    void closeRun() {
        // One end screen and one count agree; one end screen with two counts, or with none, is a
        // fault.
        if (countedUp_ != endShown_)
            fault(
                fmt::format("a run showed {} end screen(s) but counted \"VecesPerdido\" up {} "
                            "time(s)",
                            endShown_, countedUp_));
        isRun_ = false;
    }

    // Only the down event is sent here. The up event waits in releases_ until giveInput() finds
    // its frame reached: pressed at frame 100 with holdFrames 1, it is due at frame 101.
    void press(Vec2 point, int holdFrames) {
        engine_->pushPointer(PlatformEvent::Type::PointerDown, 2, point);
        releases_.push_back(
            {engine_->time().frameCount + static_cast<uint64_t>(holdFrames), false, point});
        ++result_.inputs;
    }
    void key(Key k, int holdFrames) {
        engine_->pushKey(k, true);
        releases_.push_back(
            {engine_->time().frameCount + static_cast<uint64_t>(holdFrames), true, {}, k});
        ++result_.inputs;
    }
    // Taps the middle of the control's rectangle: x 100 and width 40 give 120. False means that
    // nothing was pressed, so callers can count only the taps that were made.
    bool tapControl(const std::string& name) {
        engine::Selectable* control = engine_->ui().findControl(name);
        if (!control)
            return false;
        auto* rt = control->gameObject().GetComponent<engine::RectTransform>();
        if (!rt)
            return false;
        const engine::Rect r = rt->rect();
        press({r.x + r.w / 2, r.y + r.h / 2}, 1);
        return true;
    }

    void giveInput() {
        Engine& e = *engine_;
        const uint64_t frame = e.time().frameCount;
        // Due releases go out first on every frame, in menus as well, so a key held across a scene
        // load is still let go.
        for (auto it = releases_.begin(); it != releases_.end();) {
            if (it->frame <= frame) {
                if (it->isKey)
                    e.pushKey(it->key, false);
                else
                    e.pushPointer(PlatformEvent::Type::PointerUp, 2, it->point);
                it = releases_.erase(it);
            } else {
                ++it;
            }
        }
        if (!releases_.empty() || chance() > 1.0 / 30)
            return;  // about two inputs a second of game time, one at a time
        if (!isRun_) {
            if (chance() < 0.01) {
                key(Key::Escape, 1);
                ++result_.backKeys;
            } else {
                // Stay a while in the menu before playing: most taps are on the panels.
                const char* name = kMenuControls[random_() % std::size(kMenuControls)];
                if (chance() < 0.2)
                    name = "MenuTocado";
                tapControl(name);
            }
            return;
        }
        // With the bot at the keys, a stray jump now and then; without it, mostly jumps.
        const double jump = autopilot_ ? 0.3 : 55, finger = autopilot_ ? 0.3 : 10;
        // The weights stand in the order of the branches below: jump, finger, back key, focus
        // change, named control. Without the bot they add up to 99.1, so a jump comes about 55
        // times in 100; with it they add up to 34.7 and a jump comes less than once in 100.
        std::discrete_distribution<int> kind({jump, finger, 2, 0.1, 32});
        const int what = kind(random_);
        if (what == 0) {
            key(Key::Space, 1 + static_cast<int>(random_() % 40));  // a jump, short to full
        } else if (what == 1) {
            // A finger anywhere: mostly the world, sometimes a control.
            press({static_cast<float>(chance() * engine::kReferenceWidth),
                   static_cast<float>(chance() * engine::kReferenceHeight)},
                  1 + static_cast<int>(random_() % 30));
        } else if (what == 2) {
            // The back key leaves the run: mostly from the end screen or the pause panel.
            sceneController* run = e.scene().findFirst<sceneController>();
            // Without a controller the run counts as not settled. Then 19 out of 20 back keys are
            // given up and the frame passes without new input, which keeps runs from being cut
            // short too often.
            const bool settled =
                run && (run->perdiste || (run->pausePanel && run->pausePanel->activeSelf()));
            if (!settled && chance() < 0.95)
                return;
            key(Key::Escape, 1);
            ++result_.backKeys;
        } else if (what == 3) {
            // Lost and gained are drawn independently, so the game may get the same one twice
            // running.
            e.pushWindowEvent(chance() < 0.5 ? PlatformEvent::Type::FocusLost
                                             : PlatformEvent::Type::FocusGained);
            ++result_.inputs;
        } else {
            std::vector<double> weights;
            // The weights are relative and add up to 21.7: QuitarPausa is tried about 18 times in
            // 100, botonDePausa less than once.
            for (const auto& c : kRunControls)
                weights.push_back(c.second);
            const std::string name = kRunControls[std::discrete_distribution<size_t>(
                                                      weights.begin(), weights.end())(random_)]
                                         .first;
            // These figures count taps made on the controls, whatever the game then did with them.
            if (tapControl(name)) {
                if (name == "botonDePausa")
                    ++result_.pauses;
                if (name == "Rendirse")
                    ++result_.refusedOffers;
                if (name == "RestartPartida")
                    ++result_.restarts;
            }
        }
    }

    void check() {
        // result_ outlives the launch and the save file is opened again by the next one, so a
        // score lost between launches shows up here as well. The highest value is kept, so a fall
        // is reported on each frame until the score is back or the fault limit ends the session.
        const int high = save::read(*prefs_, save::HighScore);
        if (high < result_.highScore)
            fault(fmt::format("\"HighScore\" fell from {} to {}", result_.highScore, high));
        result_.highScore = std::max(result_.highScore, high);
        if (!isRun_ || engine_->activeSceneName() != "Run")
            return;

        engine::Scene& s = engine_->scene();
        sceneController* run = s.findFirst<sceneController>();
        if (!run)
            return;
        // Each frame is counted as 1/60 s, and only while the game is not paused and the runner is
        // switched on.
        if (!sceneController::pausa && run->jugador && run->jugador->activeSelf())
            result_.runningSeconds += 1.0 / 60;
        const int count = readCount();
        // A step of one is counted for closeRun() to compare with the end screens. A larger step
        // within one frame is a fault at once and is not added to countedUp_; a lower value just
        // becomes the new base.
        if (count == lastCount_ + 1)
            ++countedUp_;
        else if (count > lastCount_)
            fault(fmt::format("\"VecesPerdido\" jumped from {} to {}", lastCount_, count));
        lastCount_ = count;

        // Until the controller has started, the panels stand as the scene was built.
        const bool endActive = run->isStarted() && run->perdiste && run->endPanel &&
                               run->endPanel->activeInHierarchy();
        // Counts the moment the panel appears, not the frames it stays up. Shown, hidden and shown
        // again counts as two.
        if (endActive && !endWasActive_) {
            ++endShown_;
            ++result_.endScreens;
        }
        endWasActive_ = endActive;

        if (run->jugador) {
            const bool alive = run->jugador->activeSelf();
            // A second chance is seen as the runner going from off to on between two checks.
            // wasDead_ starts false in each run, so the runner's first appearance is not taken for
            // one. With maxAnuncios 1 the second return is a fault; without an ads controller the
            // first already is.
            if (alive && wasDead_) {
                ++revivals_;
                ++result_.secondChances;
                auto* ads = s.findFirst<anuncios>();
                const int max = ads ? ads->maxAnuncios : 0;
                if (revivals_ > max)
                    fault(fmt::format("second chance {} in one run, beyond maxAnuncios {}",
                                      revivals_, max));
            }
            wasDead_ = !alive;
        }

        // The pool and block checks go through every copy, so they are made on every tenth frame
        // of the scene only.
        if (framesThisScene_ % 10 != 0)
            return;
        ObjectPooler* pooler = ObjectPooler::instance;
        if (!pooler)
            return;
        // The first pass in a run scene records the sizes and the object count that later passes
        // are measured against.
        if (pools_.empty()) {
            for (const auto& [tag, queue] : pooler->poolDictionary)
                pools_[tag] = queue.size();
            objectsAtStart_ = s.objectCount();
        }
        struct Placed {
            float x;
            const std::string* tag;
        };
        std::vector<Placed> placed;
        for (const auto& [tag, queue] : pooler->poolDictionary) {
            if (queue.size() != pools_[tag])
                fault(fmt::format("pool {} went from {} to {} copies", tag, pools_[tag],
                                  queue.size()));
            // The new size becomes the base, so one change is reported once and not on every later
            // pass.
            pools_[tag] = queue.size();
            for (GameObject* copy : queue)
                if (copy->activeSelf())
                    placed.push_back({copy->position().x, &tag});
        }
        // The queues are grouped by tag, so sorting by x is what makes neighbours in the list
        // neighbours on the course.
        std::sort(placed.begin(), placed.end(),
                  [](const Placed& a, const Placed& b) { return a.x < b.x; });
        for (size_t i = 1; i < placed.size(); ++i) {
            const float gap = placed[i].x - placed[i - 1].x;
            // Only copies one block width apart, within 0.01, are next to each other; a pair with
            // a hole between them is passed over.
            if (std::abs(gap - static_cast<float>(scenes::run::kBlockWidth)) > 0.01f)
                continue;
            ++result_.blocksChecked;
            // The tags are compared first, so only real repeats enter reportedAt_. The insertion
            // succeeds once per x, which keeps a repeat that stays in view from being reported on
            // every pass.
            if (*placed[i].tag == *placed[i - 1].tag && reportedAt_.insert(placed[i].x).second)
                fault(fmt::format("block {} laid twice in a row, at x {} and {}", *placed[i].tag,
                                  placed[i - 1].x, placed[i].x));
        }
        // Up to 500 objects above the first count are allowed: from 2000, the 2501st is a fault.
        if (s.objectCount() > objectsAtStart_ + 500)
            fault(fmt::format("the run scene grew from {} to {} objects", objectsAtStart_,
                              s.objectCount()));
    }

    // An input still held down: `isKey` tells whether `key` or `point` is used when `frame` is
    // reached.
    struct Release {
        uint64_t frame;
        bool isKey;
        Vec2 point;
        Key key = Key::Space;
    };

    const Config& config_;
    Result& result_;
    std::mt19937_64& random_;
    // The engine is given references to the three members before it, so it is declared after them
    // and destroyed first.
    std::unique_ptr<engine::Platform> platform_;
    std::unique_ptr<engine::Prefs> prefs_;
    std::unique_ptr<engine::LocalAdService> ads_;
    std::unique_ptr<Engine> engine_;
    std::vector<Release> releases_;

    bool isRun_ = false;
    bool autopilot_ = false;
    uint64_t framesThisScene_ = 0;
    int lastCount_ = 0, countedUp_ = 0, endShown_ = 0, revivals_ = 0;
    bool wasDead_ = false, endWasActive_ = false;
    std::map<std::string, size_t> pools_;
    std::set<float> reportedAt_;  // blocks already reported as a repeat
    size_t objectsAtStart_ = 0;
};

}  // namespace

Result run(const Config& config) {
    Result result;
    std::mt19937_64 random(config.seed);
    // Launch lengths vary around a mean of launchSeconds, with many short ones and a few long; the
    // mean is never taken below one second.
    std::exponential_distribution<double> launchLength(1.0 / std::max(1.0, config.launchSeconds));
    const auto start = std::chrono::steady_clock::now();
    std::vector<long> rss;
    double nextRss = 0, nextProgress = config.progressEvery;
    while (result.gameSeconds < config.gameSeconds && result.faults.size() < config.maxFaults) {
        engine::log::clearCaptured();
        // The launch number is passed before the counter goes up, so it starts at 0.
        Launch launch(config, result, random, result.launches);
        launch.nextRss_ = nextRss;
        launch.nextProgress_ = nextProgress;
        ++result.launches;
        const double left = config.gameSeconds - result.gameSeconds;
        // At least ten seconds, but never more than what is left: a draw of 3 becomes 10, and with
        // 4 seconds left it becomes 4.
        launch.play(std::min(left, std::max(10.0, launchLength(random))));
        nextRss = launch.nextRss_;
        nextProgress = launch.nextProgress_;
        // An extra sample at the end of the first launch is the base for the memory check, so what
        // the game loads once and keeps is already in it.
        if (result.launches == 1) {
            launch.sampleRss();
            result.rssStartKb = launch.rss.back();
        }
        rss.insert(rss.end(), launch.rss.begin(), launch.rss.end());
    }
    result.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Read after the last launch has been destroyed, unlike the samples, which are taken while an
    // engine is alive.
    result.rssEndKb = residentKb();
    // Flat: the last quarter of the samples stays within a few megabytes of the first launch.
    const size_t lastQuarter = rss.size() - rss.size() / 4;
    long lateMax = result.rssEndKb;
    for (size_t i = lastQuarter; i < rss.size(); ++i)
        lateMax = std::max(lateMax, rss[i]);
    // The allowance is 16 MB plus a tenth of the start: from 200000 kB it is 16384 + 20000 =
    // 36384, so a late peak above 236384 kB is a fault.
    const long allowed = 16 * 1024 + result.rssStartKb / 10;
    // Added to the list directly, so this fault is kept even when maxFaults has been reached.
    if (kMemoryIsMeasured && result.rssStartKb > 0 && lateMax > result.rssStartKb + allowed)
        result.faults.push_back(
            fmt::format("resident memory grew from {} kB to {} kB", result.rssStartKb, lateMax));
    return result;
}

std::string toJson(const Result& r) {
    nlohmann::json j;
    j["gameHours"] = r.gameSeconds / 3600;
    j["frames"] = r.frames;
    j["wallSeconds"] = r.wallSeconds;
    j["runningHours"] = r.runningSeconds / 3600;
    // Zero when no wall time was measured, which avoids a division by zero.
    j["gameSecondsPerWallSecond"] = r.wallSeconds > 0 ? r.gameSeconds / r.wallSeconds : 0;
    j["launches"] = r.launches;
    j["menuVisits"] = r.menuVisits;
    j["runs"] = r.runs;
    j["endScreens"] = r.endScreens;
    j["secondChances"] = r.secondChances;
    j["refusedOffers"] = r.refusedOffers;
    j["restarts"] = r.restarts;
    j["pauses"] = r.pauses;
    j["backKeys"] = r.backKeys;
    j["inputs"] = r.inputs;
    j["blockPairsChecked"] = r.blocksChecked;
    j["highScore"] = r.highScore;
    j["rssStartKb"] = r.rssStartKb;
    j["rssEndKb"] = r.rssEndKb;
    j["rssPeakKb"] = r.rssPeakKb;
    // Tells a reader whether a report without a memory fault means that memory stayed flat or only
    // that the check was not made.
    j["rssChecked"] = kMemoryIsMeasured;
    j["faults"] = r.faults;
    return j.dump(2);
}

}  // namespace dev::soak
