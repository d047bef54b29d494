// The runner's six skins and the two walkers, drawn with the Figure pen in any pose.
#include "content/Characters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "content/Figure.h"
#include "content/Pixels.h"

namespace content::art {
namespace {

// ---------------------------------------------------------------------------------------------
// The runner: six skins on one blocky body, seen from the side, running right.

enum class Headwear { Hair, Helmet, HardHat, Hood, Wizard, Viking };
enum class Back { None, Cape, Ribbon };

struct Skin {
    const char* controller;
    Headwear head;
    Back back;
    Color skin, hair, eye;
    Color shirt, detail, sleeve, hand, pants, shoes, backColor, accent;
    int sleeveLength;  // pixels of sleeve before the hand shows
};

const Skin kSkins[6] = {
    // The default hero: brown hair, teal shirt, indigo trousers.
    {"default", Headwear::Hair, Back::None, hex(0xd9a066), hex(0x4a2e19), hex(0x3b5bdb),
     hex(0x26a9a6), hex(0x1d8280), hex(0x26a9a6), hex(0xd9a066), hex(0x3d4aa8), hex(0x5c5a66),
     kClear, kClear, 9},
    // Korvak: an iron knight with a plumed helmet and a red cape.
    {"korvak", Headwear::Helmet, Back::Cape, hex(0xe8b48a), hex(0xd23b33), hex(0x20202a),
     hex(0xb3bcc8), hex(0xc8322d), hex(0x8f99a6), hex(0x767e8b), hex(0x59606c), hex(0x3c4049),
     hex(0xb3262b), hex(0xe3b341), 10},
    // Bilmo: a miner with a yellow hard hat and lamp, a ginger beard and brown overalls.
    {"bilmo", Headwear::HardHat, Back::None, hex(0xf0bf94), hex(0xd9702b), hex(0x2a2a2a),
     hex(0xc8413a), hex(0x8b5a2b), hex(0xc8413a), hex(0xf0bf94), hex(0x8b5a2b), hex(0x3b2a1e),
     kClear, hex(0xf2c230), 6},
    // Darvu: a ninja in black with a violet headband whose tails stream behind.
    {"darvu", Headwear::Hood, Back::Ribbon, hex(0x9a6444), hex(0x2a2733), hex(0xb66cff),
     hex(0x34303f), hex(0x8e44c8), hex(0x34303f), hex(0x2a2733), hex(0x2d2a37), hex(0x1d1b24),
     hex(0x9b4fd6), hex(0x8e44c8), 10},
    // Quilto: a wizard with a tall starry hat, a white beard and a blue robe.
    {"quilto", Headwear::Wizard, Back::None, hex(0xf2c7a5), hex(0xeeeef6), hex(0x2a2a2a),
     hex(0x3656c8), hex(0xf2c94c), hex(0x3656c8), hex(0xf2c7a5), hex(0x2b3f99), hex(0x5b3a26),
     kClear, hex(0xffd84a), 10},
    // Farnek: a viking with a horned gold helmet, a red braided beard and a green tunic.
    {"farnek", Headwear::Viking, Back::None, hex(0xf0b68a), hex(0xc1441f), hex(0x2e6b3a),
     hex(0x4f8a2a), hex(0xa07a50), hex(0x4f8a2a), hex(0xf0b68a), hex(0x6b4a2e), hex(0x8a6a48),
     kClear, hex(0xd9ab3f), 4},
};

struct Pose {
    float frontLeg = 0, backLeg = 0, frontArm = 0, backArm = 0;  // degrees, + swings forward
    int lean = 0;                                                // head pushed forward, pixels
    float backAngle = 8;  // where a cape or ribbon streams: 0 hangs down, 90 straight behind
    float phase = 0;      // ripple of capes and ribbons
};

constexpr int kRunnerW = 32, kRunnerH = 54;
constexpr int kLegLen = 14, kLegW = 6, kTorsoW = 8, kTorsoH = 14, kHead = 14;
constexpr int kArmLen = 13, kArmW = 5;

// Depths, back to front.
enum Depth { kBack = 1, kBackArm, kBackLeg, kFrontLeg, kTorso, kHeadD, kHat, kBeard, kFrontArm };

Color faceBase(const Skin& s, int hx, int hy) {
    // Both eyes show, the far one near the front edge: the runner looks where it runs.
    if (hy == 6 || hy == 7) {
        if (hx == 7 || hx == 11)
            return hex(0xf4f4f4);
        if (hx == 8 || hx == 12)
            return s.eye;
    }
    if (hy == 10 && hx >= 9 && hx <= 11)
        return darker(s.skin, 0.45f);
    if (hy == 8 && hx == 10)
        return darker(s.skin, 0.15f);
    if (hx == 5 && (hy == 7 || hy == 8))
        return darker(s.skin, 0.2f);  // ear
    return s.skin;
}

// Paints a head in head pixels: (0, 0) is the top-left of the head, +x faces forward.
struct HeadPen {
    Figure& f;
    const Skin& s;
    int x0, y0;
    template <class Paint>
    void head(Paint paint) const {
        f.box(x0, y0, kHead, kHead, kHeadD, paint);
    }
    void dot(int hx, int hy, Color c, int d) const { f.plot(x0 + hx, y0 + hy, c, d); }
};

// Short hair over the crown and the back of the head.
void hairHead(const HeadPen& p) {
    const Skin& s = p.s;
    p.head([&](int hx, int hy) {
        bool hair = hy <= 2 || (hy == 3 && (hx <= 6 || hx == 9 || hx == 13)) ||
                    (hx <= 4 && hy <= 8) || (hx <= 2 && hy <= 10);
        Color c = hair ? s.hair : faceBase(s, hx, hy);
        if (hair && rnd(hx, hy, 11) < 0.25f)
            c = lighter(c, 0.12f);
        return c;
    });
}

// A knight's closed helmet with a slit visor and a plume.
void helmetHead(const HeadPen& p) {
    const Skin& s = p.s;
    p.head([&](int hx, int hy) {
        Color metal = s.shirt;
        if (hy == 6 || hy == 7)
            return hx >= 5 ? hex(0x1c1c24) : metal;
        if ((hx == 10 || hx == 12) && (hy == 10 || hy == 12))
            return hex(0x1c1c24);
        if (hx == 4 && hy > 1)
            return lighter(metal, 0.35f);  // the helmet's seam
        if (hy == 13)
            return darker(metal, 0.2f);
        return metal;
    });
    // A red plume sweeping back from the crown.
    for (int r = 1; r <= 4; ++r)
        for (int hx = std::max(0, 5 - 2 * r); hx <= 10 - 2 * r + (r == 1 ? 1 : 0); ++hx)
            p.dot(hx - (r > 2 ? 1 : 0), -r, r == 1 ? darker(s.hair, 0.15f) : s.hair, kHat);
    p.dot(6, -1, lighter(s.hair, 0.2f), kHat);
}

// A miner's hard hat with its lamp, over a bushy beard.
void hardHatHead(const HeadPen& p) {
    const Skin& s = p.s;
    p.head([&](int hx, int hy) {
        if (hy >= 9 && hx >= 5)  // beard, mouth showing through
            return hy == 10 && hx >= 10 && hx <= 11 ? hex(0x6a2c20)
                   : rnd(hx, hy, 5) < 0.3f          ? lighter(s.hair, 0.15f)
                                                    : s.hair;
        if (hx >= 4 && hx <= 5 && hy >= 4)
            return s.hair;  // sideburn
        if (hx <= 3)
            return darker(s.hair, 0.25f);
        return faceBase(s, hx, hy);
    });
    for (int hx = 6; hx <= 13; ++hx)  // the beard spills over the chest
        p.dot(hx, 14, hx % 3 == 0 ? darker(s.hair, 0.2f) : s.hair, kBeard);
    for (int hx = 8; hx <= 12; ++hx)
        p.dot(hx, 15, s.hair, kBeard);
    // The hard hat: dome, brim and lamp.
    for (int hy = -3; hy <= 3; ++hy) {
        int from = hy == -3 ? 3 : hy == -2 ? 1 : 0, to = hy == -3 ? 10 : hy == -2 ? 12 : 13;
        if (hy == 3) {
            from = -1;
            to = 16;
        }
        for (int hx = from; hx <= to; ++hx) {
            Color c = s.accent;
            if (hy == 3)
                c = darker(c, 0.25f);
            else if (hy == -3 || (hy == -2 && hx < 5))
                c = lighter(c, 0.3f);
            else if (hx == 6)
                c = darker(c, 0.12f);
            p.dot(hx, hy, c, kHat);
        }
    }
    for (int hy = -1; hy <= 1; ++hy)
        for (int hx = 10; hx <= 13; ++hx)
            p.dot(hx, hy, hx >= 12 && hy >= 0 ? hex(0xfff6b0) : hex(0x4a4a52), kHat + 1);
    p.dot(14, 0, hex(0xffffff), kHat + 1);
}

// A ninja's hood and mask, with the headband's knot.
void hoodHead(const HeadPen& p) {
    const Skin& s = p.s;
    p.head([&](int hx, int hy) {
        if (hy >= 5 && hy <= 8 && hx >= 6) {
            if ((hy == 6 || hy == 7) && (hx == 7 || hx == 11))
                return hex(0xf4f4f4);
            if ((hy == 6 || hy == 7) && (hx == 8 || hx == 12))
                return s.eye;
            return hy == 5 ? darker(s.skin, 0.25f) : s.skin;
        }
        if (hy == 3 || hy == 4)
            return hy == 3 ? lighter(s.accent, 0.15f) : s.accent;
        if (hy >= 9 && (hx + hy) % 4 == 0)
            return lighter(s.hair, 0.1f);  // folds of the mask
        return s.hair;
    });
    for (int hx = 2; hx <= 11; ++hx)
        p.dot(hx, -1, s.hair, kHat);
    p.dot(-1, 3, s.accent, kHat);  // the headband's knot
    p.dot(-1, 4, darker(s.accent, 0.2f), kHat);
}

// A tall pointed hat with stars, white hair and a long beard.
void wizardHead(const HeadPen& p) {
    const Skin& s = p.s;
    p.head([&](int hx, int hy) {
        if (hx <= 4 && hy >= 3 && hy <= 9)
            return rnd(hx, hy, 3) < 0.3f ? darker(s.hair, 0.1f) : s.hair;
        if (hy == 5 && (hx == 7 || hx == 8 || hx == 11 || hx == 12))
            return s.hair;  // bushy brows
        if (hy >= 8 && hx >= 5)
            return hy == 9 && hx >= 8 ? darker(s.hair, 0.15f) : s.hair;
        return faceBase(s, hx, hy);
    });
    // A long pointed beard over the chest.
    for (int hy = 14; hy <= 20; ++hy) {
        int from = 6 + (hy - 13) / 2, to = 13 - (hy - 14) / 3;
        for (int hx = from; hx <= to; ++hx)
            p.dot(hx, hy, rnd(hx, hy, 8) < 0.25f ? darker(s.hair, 0.12f) : s.hair, kBeard);
    }
    Color hat = darker(s.shirt, 0.1f);
    for (int hx = -2; hx <= 15; ++hx) {
        p.dot(hx, 1, hat, kHat);
        p.dot(hx, 2, darker(hat, 0.2f), kHat);
    }
    for (int hx = 0; hx <= 13; ++hx)
        p.dot(hx, 0, s.detail, kHat);  // gold band
    // The cone leans back as it rises and ends in a bent tip.
    for (int r = 1; r <= 10; ++r) {
        float half = 6.5f - 0.62f * float(r);
        float centre = 6.5f - 0.3f * float(r) - (r > 7 ? float(r - 7) : 0);
        for (int hx = int(std::floor(centre - half)); hx <= int(centre + half); ++hx)
            p.dot(hx, -r, float(hx) < centre - half + 1.5f ? lighter(hat, 0.15f) : hat, kHat);
    }
    Color star = s.accent;
    p.dot(6, -4, star, kHat + 1);
    p.dot(5, -4, star, kHat + 1);
    p.dot(6, -5, star, kHat + 1);
    p.dot(6, -3, star, kHat + 1);
    p.dot(7, -4, star, kHat + 1);
    p.dot(3, -1, star, kHat + 1);
    p.dot(9, -7, lighter(star, 0.4f), kHat + 1);
}

// A horned helmet with a nose guard, over a braided beard.
void vikingHead(const HeadPen& p) {
    const Skin& s = p.s;
    p.head([&](int hx, int hy) {
        if (hy >= 8 && hx >= 4)
            return hy == 9 && hx >= 8      ? darker(s.hair, 0.2f)
                   : rnd(hx, hy, 9) < 0.3f ? lighter(s.hair, 0.15f)
                                           : s.hair;
        if (hx <= 3 && hy >= 4)
            return s.hair;
        return faceBase(s, hx, hy);
    });
    // A braid with a gold bead hangs from the beard.
    for (int hy = 14; hy <= 17; ++hy)
        for (int hx = 9; hx <= 11; ++hx)
            p.dot(hx, hy,
                  hy == 16        ? s.accent
                  : (hx + hy) % 2 ? s.hair
                                  : darker(s.hair, 0.2f),
                  kBeard);
    for (int hx = 5; hx <= 13; ++hx)
        p.dot(hx, 14, s.hair, kBeard);
    Color gold = s.accent;
    for (int hy = -2; hy <= 4; ++hy) {
        int from = hy == -2 ? 3 : hy == -1 ? 1 : 0, to = hy == -2 ? 10 : hy == -1 ? 12 : 13;
        for (int hx = from; hx <= to; ++hx) {
            Color c = hy == 4 ? darker(gold, 0.25f) : hy <= -1 ? lighter(gold, 0.2f) : gold;
            if (hy == 4 && hx % 3 == 1)
                c = lighter(gold, 0.45f);  // rivets
            p.dot(hx, hy, c, kHat);
        }
    }
    for (int hy = 5; hy <= 8; ++hy)  // nose guard
        p.dot(13, hy, darker(gold, 0.1f), kHat);
    Color horn = hex(0xefe6cf);
    const int back[][2] = {{-1, 1}, {-2, 0}, {-2, -1}, {-3, -2}, {-3, -3}, {-3, -4}, {-2, -5}};
    for (auto [hx, hy] : back) {
        p.dot(hx, hy, horn, kHat - 1);
        p.dot(hx + 1, hy, darker(horn, 0.2f), kHat - 1);
    }
    for (auto [hx, hy] : back) {
        p.dot(13 - hx, hy, horn, kHat);
        p.dot(12 - hx, hy, lighter(horn, 0.2f), kHat);
    }
}

void drawHead(Figure& f, const Skin& s, int x0, int y0, const Pose& pose) {
    const HeadPen p{f, s, x0, y0};
    switch (s.head) {
        case Headwear::Hair:
            hairHead(p);
            break;
        case Headwear::Helmet:
            helmetHead(p);
            break;
        case Headwear::HardHat:
            hardHatHead(p);
            break;
        case Headwear::Hood:
            hoodHead(p);
            break;
        case Headwear::Wizard:
            wizardHead(p);
            break;
        case Headwear::Viking:
            vikingHead(p);
            break;
    }
    if (s.back == Back::Ribbon) {
        // Two tails of the headband, one long and one short, streaming together.
        float angle = pose.backAngle + 12;
        for (int i = 0; i < 2; ++i)
            f.strip(
                float(x0) + 0.5f, float(y0) + 3.5f + float(i), 13.0f - float(i) * 4.0f, 1.6f, 1.6f,
                -angle + float(i) * 9, pose.phase + float(i) * 0.8f, kBack,
                [&](float, float, float) { return i ? darker(s.backColor, 0.2f) : s.backColor; });
    }
}

Color torsoPixel(const Skin& s, int tx, int ty) {
    switch (s.head) {
        case Headwear::Hair:
            if (ty <= 1 && tx >= 5)
                return s.skin;  // open collar
            return ty == kTorsoH - 1 ? s.detail : s.shirt;
        case Headwear::Helmet:
            if (ty == 9)
                return tx == 6 ? s.accent : hex(0x5a3b24);
            if (tx >= 2 && tx <= 6 && ty >= 2)
                return ty >= 12 ? s.accent : s.detail;
            return (tx + ty) % 5 == 0 ? lighter(s.shirt, 0.25f) : s.shirt;
        case Headwear::HardHat:
            if (ty >= 6 || (tx >= 3 && ty >= 3))
                return tx == 6 && ty == 4 ? s.accent : s.detail;
            if (tx == 3 || tx == 4)
                return s.detail;                                      // strap
            return (tx + ty) % 2 ? darker(s.shirt, 0.15f) : s.shirt;  // check shirt
        case Headwear::Hood:
            if (ty == 8 || ty == 9)
                return ty == 8 ? lighter(s.detail, 0.1f) : s.detail;
            if (tx - ty / 2 == 2)
                return darker(s.shirt, 0.25f);  // a strap across the chest
            return s.shirt;
        case Headwear::Wizard:
            if (ty == 8)
                return s.detail;
            if (tx == kTorsoW - 1)
                return s.detail;
            return s.shirt;
        case Headwear::Viking:
            if (ty <= 2)
                return rnd(tx, ty, 4) < 0.4f ? lighter(s.detail, 0.2f) : s.detail;  // fur collar
            if (ty == 9 || ty == 10)
                return tx >= 5 && tx <= 6 ? s.accent : hex(0x5a3b24);
            return s.shirt;
    }
    return s.shirt;
}

Bitmap drawRunner(const Skin& s, const Pose& pose) {
    Figure f(kRunnerW, kRunnerH);
    const float cx = 16;
    const int ground = kRunnerH - 2;  // lowest body row; the outline takes the row below
    auto reach = [&](float deg) {
        float a = std::abs(deg) * kPi / 180.0f;
        return float(kLegLen) * std::cos(a) + float(kLegW) / 2 * std::sin(a);
    };
    // The hip as high as the longer leg reaches; settle() then puts the feet on the ground row.
    int hip =
        int(std::floor(float(ground + 1) - std::max(reach(pose.frontLeg), reach(pose.backLeg))));
    int torsoTop = hip - kTorsoH;
    int torsoX = int(cx) - kTorsoW / 2;
    int headX = int(cx) - kHead / 2 + pose.lean;
    int headY = torsoTop - kHead;
    float shoulderY = float(torsoTop) + 2.5f;

    auto arm = [&](float, float v) {
        if (v < float(s.sleeveLength))
            return v < 2 && s.head == Headwear::Helmet ? lighter(s.sleeve, 0.2f) : s.sleeve;
        if (s.head == Headwear::Viking && v >= 8 && v < 10)
            return hex(0x6b4a2e);  // leather bracer
        return s.hand;
    };
    auto leg = [&](float, float v) {
        if (v >= float(kLegLen - 3))
            return v >= float(kLegLen - 1) ? darker(s.shoes, 0.2f) : s.shoes;
        if (s.head == Headwear::Viking && v >= float(kLegLen - 5))
            return hex(0xb08a5a);  // fur cuffs
        return s.pants;
    };

    if (s.back == Back::Cape)
        f.strip(float(torsoX) + 1.0f, float(torsoTop) + 1.0f, 19, 6, 10, -pose.backAngle,
                pose.phase, kBack, [&](float t, float, float k) {
                    if (k > 0.9f)
                        return s.accent;
                    Color c = s.backColor;
                    if (std::sin(t * 9.0f + k * 3.0f) > 0.55f)
                        c = darker(c, 0.22f);  // folds
                    return t < 0.2f ? lighter(c, 0.12f) : c;
                });
    f.limb(cx, shoulderY, kArmW, kArmLen, pose.backArm, kBackArm, true, arm);
    f.limb(cx, float(hip), kLegW, kLegLen, pose.backLeg, kBackLeg, true, leg);
    f.limb(cx, float(hip), kLegW, kLegLen, pose.frontLeg, kFrontLeg, false, leg);
    f.box(torsoX, torsoTop, kTorsoW, kTorsoH, kTorso, [&](int tx, int ty) {
        Color c = torsoPixel(s, tx, ty);
        return rnd(tx, ty, 21) < 0.15f ? darker(c, 0.06f) : c;
    });
    if (s.head == Headwear::Wizard)  // the robe's skirt flares over the thighs
        for (int r = 0; r < 5; ++r)
            for (int x = torsoX - r / 2; x < torsoX + kTorsoW + (r + 1) / 2; ++x)
                f.plot(x, hip + r, r == 4 ? s.detail : darker(s.shirt, 0.08f * float(r)), kTorso);
    drawHead(f, s, headX, headY, pose);
    f.limb(cx, shoulderY, kArmW, kArmLen, pose.frontArm, kFrontArm, false, arm);
    f.settle(f.image.height - 2);
    return f.finish();
}

Pose runPose(int k) {
    // Half a frame into the stride, so that no frame has the legs straight together.
    float phi = 2 * kPi * (float(k) + 0.5f) / 6;
    Pose p;
    // A second harmonic makes the stride uneven, as a run is: the leg comes forward quickly and
    // pushes back slowly, so no two frames of the cycle are alike.
    p.frontLeg = 38 * std::sin(phi) + 10 * std::sin(2 * phi);
    p.backLeg = -38 * std::sin(phi) + 10 * std::sin(2 * phi);
    p.frontArm = -44 * std::sin(phi) - 8 * std::sin(2 * phi);
    p.backArm = 44 * std::sin(phi) - 8 * std::sin(2 * phi);
    p.lean = 1;
    p.backAngle = 62 + 8 * std::sin(phi * 2);
    p.phase = phi * 2;
    return p;
}

Pose jumpPose() {
    Pose p;
    p.frontLeg = 55;
    p.backLeg = -28;
    p.frontArm = 96;
    p.backArm = -62;
    p.lean = 1;
    p.backAngle = 35;
    p.phase = 1;
    return p;
}

Pose fallPose() {
    Pose p;
    p.frontLeg = 18;
    p.backLeg = -14;
    p.frontArm = 108;
    p.backArm = -135;
    p.backAngle = 150;
    p.phase = 2;
    return p;
}

Pose idlePose() {
    Pose p;
    p.backLeg = -4;
    p.frontArm = 4;
    p.backArm = -6;
    p.backAngle = 8;
    return p;
}

}  // namespace

const char* skinName(int skin) {
    return kSkins[skin - 1].controller;
}

Bitmap drawRunnerRun(int skin, int frame) {
    return drawRunner(kSkins[skin - 1], runPose(frame));
}

Bitmap drawRunnerJump(int skin) {
    return drawRunner(kSkins[skin - 1], jumpPose());
}

Bitmap drawRunnerFall(int skin) {
    return drawRunner(kSkins[skin - 1], fallPose());
}

Bitmap drawRunnerIdle(int skin) {
    return drawRunner(kSkins[skin - 1], idlePose());
}

// ---------------------------------------------------------------------------------------------
// Walkers: a creeper on the surface, a skeleton with a bow below. Both face left.

Bitmap drawCreeper(int k) {
    constexpr int W = 29, H = 48;
    Figure f(W, H);
    const int ground = H - 2;
    const std::vector<Color> greens = {hex(0x0b5e16), hex(0x12802a), hex(0x1e9b34), hex(0x4cbb4c),
                                       hex(0x8fd88a)};
    // Mottled in 2x2 blocks, as the creature's skin is.
    auto mottled = [&](int x, int y, uint32_t seed) {
        float r = rnd(x / 2, y / 2, seed);
        return greens[size_t(r < 0.12f ? 0 : r < 0.45f ? 1 : r < 0.8f ? 2 : r < 0.95f ? 3 : 4)];
    };
    float phi = 2 * kPi * float(k) / 4;
    float swing = 13 * std::sin(phi);
    int legLen = 9, bodyH = 18;
    int hip = ground + 1 - legLen;
    int bodyTop = hip - bodyH;
    // Four stubby legs at the body's corners: the near pair, and the far pair in shade.
    const float front = 10.5f, rear = 17.5f;
    auto leg = [&](float u, float v) {
        Color c = mottled(int(u * 5), int(v), 31);
        return v >= float(legLen - 2) ? darker(c, 0.25f) : c;
    };
    f.limb(front, float(hip), 5, float(legLen), -swing, 1, true, leg);
    f.limb(rear, float(hip), 5, float(legLen), swing, 1, true, leg);
    f.limb(front, float(hip), 5, float(legLen), swing, 2, false, leg);
    f.limb(rear, float(hip), 5, float(legLen), -swing, 2, false, leg);
    f.box(8, bodyTop, 12, bodyH, 3, [&](int x, int y) { return mottled(x, y, 17); });
    // The head bobs a pixel as it steps, and carries the famous face.
    int bob = k % 2 == 1 ? 1 : 0;
    int headX = 6, headY = bodyTop - 16 + bob;
    constexpr const char* kFace[8] = {"........", "........", ".XX..XX.", ".XX..XX.",
                                      "...XX...", "..XXXX..", "..XXXX..", "..X..X.."};
    f.box(headX, headY, 16, 16, 4, [&](int x, int y) {
        if (kFace[y / 2][x / 2] == 'X')
            return (y / 2 == 4 || x % 2 == 0) ? hex(0x0c140c) : hex(0x1d2a1d);
        return mottled(x, y, 23);
    });
    f.settle(f.image.height - 2);
    return f.finish();
}

Bitmap drawSkeleton(int k) {
    constexpr int W = 29, H = 54;
    Figure f(W, H);
    const int ground = H - 2;
    const Color bone = hex(0xd6d6cc), boneDark = hex(0x9c9c94), gap = hex(0x34343c);
    float phi = 2 * kPi * float(k) / 4;
    float swing = 26 * std::sin(phi);
    int legLen = 18, torsoH = 17;
    auto reach = [&](float deg) {
        float a = std::abs(deg) * kPi / 180.0f;
        return float(legLen) * std::cos(a) + 1.5f * std::sin(a);
    };
    int hip = int(std::floor(float(ground + 1) - reach(swing)));
    int torsoTop = hip - torsoH;
    const float cx = 15;
    auto boneLimb = [&](float, float v) { return int(v) % 6 == 5 ? boneDark : bone; };
    // Far arm swings; near arm holds the bow out in front.
    f.limb(cx, float(torsoTop) + 2.5f, 3, 15, swing * 0.8f, 1, true, boneLimb);
    f.limb(cx, float(hip), 3, float(legLen), swing, 2, true, boneLimb);
    f.limb(cx, float(hip), 3, float(legLen), -swing, 3, false, boneLimb);
    // Ribs with dark gaps, a spine at the back, a pelvis.
    f.box(int(cx) - 4, torsoTop, 8, torsoH, 4, [&](int x, int y) {
        if (x >= 6)
            return boneDark;
        if (y >= torsoH - 3)
            return y == torsoH - 3 ? bone : (x <= 1 || x >= 5 ? bone : gap);
        if (y >= 11)
            return x >= 4 ? bone : kClear;
        return y % 3 == 2 ? gap : bone;
    });
    int headX = int(cx) - 8, headY = torsoTop - 14;
    f.box(headX, headY, 14, 14, 5, [&](int x, int y) {
        bool socket = y >= 5 && y <= 7 && ((x >= 1 && x <= 3) || (x >= 6 && x <= 8));
        if (socket)
            return hex(0x141418);
        if (y == 9 && x == 4)
            return hex(0x141418);
        if (y == 11 && x <= 9)
            return x % 2 ? gap : bone;  // teeth
        if (x >= 10)
            return boneDark;  // the side of the skull, in shade
        return rnd(x, y, 41) < 0.12f ? boneDark : bone;
    });
    float handX = cx - 13, handY = float(torsoTop) + 6;
    f.limb(cx, float(torsoTop) + 2.5f, 3, 13, -76 - 4 * std::sin(phi), 6, false, boneLimb);
    // The bow: a wooden arc held at the near hand, with its string.
    for (int i = -9; i <= 9; ++i) {
        float t = float(i) / 9.0f;
        int bx = int(std::floor(handX - 3.5f * (1 - t * t)));
        int by = int(std::floor(handY + float(i)));
        f.plot(bx, by, i % 4 == 0 ? hex(0x8a5a2e) : hex(0x6b4226), 7);
        f.plot(bx + 1, by, hex(0x8a5a2e), 7);
        f.plot(int(handX) + 1, by, hex(0xcfcfcf), 7);
    }
    f.settle(f.image.height - 2);
    return f.finish();
}

}  // namespace content::art
