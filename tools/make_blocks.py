#!/usr/bin/env python3
"""Writes the course block templates as Tiled JSON maps, assets/blocks/block_NN.json.

Run from anywhere: python3 tools/make_blocks.py. The maps open in the Tiled editor with the
project assets/blocks/underrun.tiled-project, where a designer can keep editing them; rerunning
this script overwrites them. Their tileset image, assets/blocks/terrain.png, is the game's own
ground tiles: `tools/content.sh --tileset assets/blocks/terrain.png` writes it.

Layout rules every block follows (the game's tests check them on the written maps):
  - at least 3 m of flat ground at both ends, so neighbouring blocks never combine into an
    unfair stretch;
  - hazards at most 3 m wide at ground level, obstacles at most 1.5 m tall, at least 6 m of flat
    ground between two hazards (where a walker meets the runner counts, for every speed);
  - every pit holds lava or is a stuck pit, never an open fall;
  - a challenge trigger column over every obstacle and pit that only a jump reaches.
"""

import json
import math
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
OUT = ROOT / "assets" / "blocks"


def run_settings():
    """The geometry numbers, read from the run scene's settings so the maps follow them."""
    text = (ROOT / "src" / "scenes" / "RunSettings.h").read_text()
    wanted = ["kBlockWidth", "kMapRows", "kMapTop", "kGroundTop", "kTilePixels", "kRunnerHeight"]
    values = {}
    for name in wanted:
        m = re.search(r"\b" + name + r"\s*=\s*(-?[0-9.]+)f?\s*;", text)
        if not m:
            sys.exit(f"RunSettings.h: cannot find {name}")
        values[name] = float(m.group(1))
    return values


S = run_settings()
WIDTH = int(S["kBlockWidth"])
ROWS = int(S["kMapRows"])
MAP_TOP = S["kMapTop"]
GROUND = S["kGroundTop"]
TILE = int(S["kTilePixels"])
GROUND_ROW = int(MAP_TOP - GROUND)  # first ground row: its top edge is the ground surface
BOTTOM = MAP_TOP - ROWS  # world y of the map's lower edge

GRASS_TOP, DIRT, NETHERRACK_TOP, NETHERRACK, STONE = 1, 2, 3, 4, 5

QUEST_TOP = 4.0  # challenge trigger columns reach up to here
QUEST_OVER_OBSTACLE = 0.6  # gap between an obstacle's top and its trigger column
# A runner standing on the ground must not reach a trigger column: its head is kRunnerHeight up.
QUEST_LOWEST = GROUND + S["kRunnerHeight"] + 0.25
LAVA_BELOW_SURFACE = 1.0
STUCK_PIT_WIDTH = 2
STUCK_AREA_HEIGHT = 1.0
PORTAL_WIDTH, PORTAL_HEIGHT = 2, 3
SPIKE_HEIGHT = 0.8
WALKER_SIZE = {"creeper": (0.8, 1.4), "skeleton": (0.8, 1.5)}
WALKER_QUEST = {"creeper": 2, "skeleton": 6}
QUEST_PLAIN, QUEST_LAVA, QUEST_PORTAL = 3, 4, 5


class Block:
    """One block being laid out, in metres: x from the block's left edge, y world y up."""

    def __init__(self, index, underworld):
        self.index = index
        self.underworld = underworld
        top, body = (NETHERRACK_TOP, NETHERRACK) if underworld else (GRASS_TOP, DIRT)
        self.ground = [[0] * WIDTH for _ in range(ROWS)]
        for column in range(WIDTH):
            for row in range(GROUND_ROW, ROWS):
                if row == GROUND_ROW:
                    tile = top
                elif row == ROWS - 1 and not underworld:
                    tile = STONE
                else:
                    tile = body
                self.ground[row][column] = tile
        self.objects = []
        self.counts = {}

    def _name(self, base):
        self.counts[base] = self.counts.get(base, 0) + 1
        return f"{base} {self.counts[base]}"

    def _add(self, kind, name, x, y, w, h, **props):
        self.objects.append({"kind": kind, "name": name, "rect": (x, y, w, h), "props": props})

    def _quest(self, name, x, w, lowest, tipo):
        bottom = math.ceil(max(lowest, QUEST_LOWEST) * 10 - 1e-6) / 10
        self._add("quest", "quest " + name, x, bottom, w, QUEST_TOP - bottom,
                  tipoDeObstaculo=("int", tipo, "ObstacleType"))

    def obstacle(self, look, x, w, h, solid=False):
        name = self._name(look)
        props = {"look": ("string", look, "ObstacleLook")}
        if solid:
            props["solid"] = ("bool", True)
        self._add("obstacle", name, x, GROUND, w, h, **props)
        self._quest(name, x, w, GROUND + h + QUEST_OVER_OBSTACLE, QUEST_PLAIN)
        return self

    def spikes(self, x, w):
        return self.obstacle("spikes", x, w, SPIKE_HEIGHT)

    def crate(self, x, size, solid=False):
        return self.obstacle("crate", x, size, size, solid)

    def cactus(self, x, w, h=1.5):
        return self.obstacle("cactus", x, w, h)

    def _carve(self, column, w, rows):
        for c in range(column, column + w):
            for row in rows:
                assert self.ground[row][c], f"block {self.index}: pits overlap at column {c}"
                self.ground[row][c] = 0

    def lava(self, column, w):
        self._carve(column, w, range(GROUND_ROW, ROWS))
        name = self._name("lava pit")
        self._add("lava", name, column, BOTTOM, w, GROUND - LAVA_BELOW_SURFACE - BOTTOM)
        self._quest(name, column, w, GROUND, QUEST_LAVA)
        return self

    def stuck(self, column):
        # Dug down to the last row, which stays as the floor: too deep to jump out of.
        self._carve(column, STUCK_PIT_WIDTH, range(GROUND_ROW, ROWS - 1))
        name = self._name("stuck pit")
        floor = MAP_TOP - (ROWS - 1)
        self._add("stuck", name, column, floor, STUCK_PIT_WIDTH, STUCK_AREA_HEIGHT)
        self._quest(name, column, STUCK_PIT_WIDTH, GROUND, QUEST_PLAIN)
        return self

    def walker(self, look, x, velocidad):
        w, h = WALKER_SIZE[look]
        self._add("walker", look, x, GROUND, w, h, look=("string", look, "WalkerLook"),
                  velocidad=("float", velocidad),
                  quest=("int", WALKER_QUEST[look], "ObstacleType"))
        return self

    def portal(self, entrada):
        x = (WIDTH - PORTAL_WIDTH) / 2
        name = "portal in" if entrada else "portal out"
        self._add("portal", name, x, GROUND, PORTAL_WIDTH, PORTAL_HEIGHT, entrada=("bool", entrada))
        if entrada:
            self._add("quest", "quest " + name, x, GROUND, PORTAL_WIDTH, PORTAL_HEIGHT,
                      tipoDeObstaculo=("int", QUEST_PORTAL, "ObstacleType"))
        return self


def surface(index):
    return Block(index, underworld=False)


def underworld(index):
    return Block(index, underworld=True)


# Creepers walk left at 1.5 m/s from x = 13 and skeletons at 2 m/s from x = 15.2 or later: by the
# time the runner meets them (they start walking when their block is laid, 40 m ahead of the
# runner) they are about 3.6 to 8.4 m into the block whatever the runner's speed, so 6 m of flat
# ground stay on both sides of where they are met.
CREEPER_X, CREEPER_SPEED = 13, -1.5
SKELETON_SPEED = -2

BLOCKS = [
    # 1: the start block, where every run begins.
    surface(1),
    # 2-6: easy, one or two single hazards.
    surface(2).spikes(9.5, 1),
    surface(3).crate(10, 1),
    surface(4).lava(9, 2),
    surface(5).spikes(5, 1).crate(12, 1),
    surface(6).lava(5, 2).spikes(13, 2),
    # 7-11: medium, two or three hazards, creepers and stuck pits.
    surface(7).walker("creeper", CREEPER_X, CREEPER_SPEED).spikes(14.5, 2),
    surface(8).stuck(4).lava(12, 2),
    surface(9).cactus(5, 1).lava(12, 2),
    surface(10).crate(4, 1).stuck(11),
    surface(11).walker("creeper", CREEPER_X, CREEPER_SPEED).stuck(14),
    # 12-15, 17: harder, wide pits, solid crates, creepers.
    surface(12).lava(3, 3).crate(12, 1.5, solid=True),
    surface(13).walker("creeper", CREEPER_X, CREEPER_SPEED).lava(14, 3),
    surface(14).spikes(3, 3).lava(12, 3),
    surface(15).crate(4, 1.5, solid=True).stuck(12),
    surface(17).cactus(4, 0.6).crate(13, 1, solid=True),
    # 19-21: hard mixes.
    surface(19).lava(3, 3).lava(12, 3),
    surface(20).lava(4, 2).cactus(13, 0.6),
    surface(21).walker("creeper", CREEPER_X, CREEPER_SPEED).crate(15.5, 1.5, solid=True),
    # 22: the way into the underworld.
    surface(22).portal(entrada=True),
    # 23-26: underworld.
    underworld(23).lava(4, 2).spikes(12, 2),
    underworld(24).walker("skeleton", 16, SKELETON_SPEED),
    underworld(25).lava(3, 3).lava(12, 2),
    underworld(26).walker("skeleton", 15.2, SKELETON_SPEED).spikes(16.2, 0.8),
    # 28: the way out.
    underworld(28).portal(entrada=False),
]


def pixels(metres):
    """Metres to pixels, written as an integer when it is one (as Tiled does)."""
    value = round(metres * TILE, 4)
    return int(value) if value == int(value) else value


def tiled_property(name, kind, value, enum=None):
    """A custom property; `enum` names its list of values in the Tiled project."""
    prop = {"name": name, "type": kind, "value": value}
    if enum:
        prop["propertytype"] = enum
    return prop


def tiled_object(obj, object_id):
    x, y, w, h = obj["rect"]
    props = [tiled_property(name, *prop) for name, prop in sorted(obj["props"].items())]
    result = {
        "id": object_id,
        "name": obj["name"],
        "type": obj["kind"],
        "x": pixels(x),
        "y": pixels(MAP_TOP - (y + h)),  # Tiled's y runs down from the map's top edge
        "width": pixels(w),
        "height": pixels(h),
        "rotation": 0,
        "visible": True,
    }
    if props:
        result["properties"] = props
    return result


def tiled_map(block):
    objects = [tiled_object(o, i + 1) for i, o in enumerate(block.objects)]
    return {
        "type": "map",
        "version": "1.10",
        "tiledversion": "1.10.2",
        "orientation": "orthogonal",
        "renderorder": "right-down",
        "infinite": False,
        "compressionlevel": -1,
        "width": WIDTH,
        "height": ROWS,
        "tilewidth": TILE,
        "tileheight": TILE,
        "nextlayerid": 3,
        "nextobjectid": len(objects) + 1,
        "properties": [
            tiled_property("index", "int", block.index),
            tiled_property("world", "string", "underworld" if block.underworld else "surface",
                           "World"),
        ],
        "tilesets": [{
            "firstgid": 1,
            "name": "terrain",
            "image": "terrain.png",
            "imagewidth": TILE * 5,
            "imageheight": TILE,
            "tilewidth": TILE,
            "tileheight": TILE,
            "tilecount": 5,
            "columns": 5,
            "margin": 0,
            "spacing": 0,
        }],
        "layers": [
            {"id": 1, "name": "ground", "type": "tilelayer", "width": WIDTH, "height": ROWS,
             "x": 0, "y": 0, "opacity": 1, "visible": True,
             "data": [tile for row in block.ground for tile in row]},
            {"id": 2, "name": "objects", "type": "objectgroup", "draworder": "topdown",
             "x": 0, "y": 0, "opacity": 1, "visible": True, "objects": objects},
        ],
    }


def map_text(block):
    """The map as JSON, with the ground data one map row per line so it reads like the map."""
    data = tiled_map(block)
    rows = data["layers"][0]["data"]
    data["layers"][0]["data"] = "@GROUND@"
    text = json.dumps(data, indent=1, sort_keys=True)
    lines = [", ".join(str(t) for t in rows[r * WIDTH:(r + 1) * WIDTH]) for r in range(ROWS)]
    grid = "[\n" + ",\n".join("    " + line for line in lines) + "]"
    return text.replace('"@GROUND@"', grid) + "\n"


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    indices = [b.index for b in BLOCKS]
    assert len(set(indices)) == len(indices), "a block index is laid out twice"
    for block in BLOCKS:
        (OUT / f"block_{block.index:02}.json").write_text(map_text(block))
    print(f"wrote {len(BLOCKS)} blocks to {OUT}")


if __name__ == "__main__":
    main()
