#!/usr/bin/env python3
"""Writes content/prefabs/house.json: the two-storey house every level stands in.

    python3 tools/gen_house.py [--out FILE]

The house is 16 x 12 m, centred on the origin, its front door facing +z. Ground floor (floor at 0 m,
ceiling at 3 m): Kitchen and BedroomDown on the west, GalleryDown (with the stairs) and HallDown in the
middle, CouchRoomDown on the east. Upper floor (floor at 3.2 m): BedroomUp1 west, GalleryUp middle,
BedroomUp2 east. The garden around it is Outside.

Every room is one object with a StaticBatch, so its walls, floor, ceiling and furniture draw as a few
merged meshes; their box colliders stay, and being static they are what the navigation mesh is baked
from. A wall line is 0.2 m thick: each room lines its own side (0.1 m) in its own material; outer walls
get a plaster shell outside. Each area has a trigger volume with its AreaName under House/Areas and a
CutScenePose child where a fail cut scene is placed.
"""
import argparse
import json
import math
import os

FLOOR_TOP = {0: 0.0, 1: 3.2}
CEILING = {0: 3.0, 1: 6.0}
X_MIN, X_MAX, Z_MIN, Z_MAX = -8.0, 8.0, -6.0, 6.0
STAIR_X = (1.1, 2.4)
STAIR_BOTTOM_Z, STAIR_TOP_Z = 1.0, -4.0
WELL = (1.1, 2.5, -4.0, 1.2)  # the hole in the upper floor above the stairs: x0, x1, z0, z1

TEX = {
    "wood": ("textures/wood.png", "textures/wood_n.png", [0.5, 0.5]),
    "tiles": ("textures/tiles.png", "textures/tiles_n.png", [0.8, 0.8]),
    "fabric": ("textures/fabric.png", "textures/fabric_n.png", [1.5, 1.5]),
    "wallpaper": ("textures/wallpaper.png", "textures/wallpaper_n.png", [0.8, 0.8]),
    "plaster": ("textures/plaster.png", "textures/plaster_n.png", [0.5, 0.5]),
    "grass": ("textures/grass.png", "textures/grass_n.png", [0.35, 0.35]),
}


def r3(v):
    return [round(float(x), 3) for x in v]


def renderer(color, material=None, mesh="box", shadows=True):
    fields = {"mesh": mesh, "color": r3(color) if len(color) == 4 else r3(list(color) + [1])}
    if material:
        tex, nrm, tiling = TEX[material]
        fields.update({"texture": tex, "normalMap": nrm, "tiling": tiling})
    if not shadows:
        fields["castShadows"] = False
    return {"type": "MeshRenderer", "fields": fields}


def box(name, lo, hi, color, material=None, collider=True, shadows=True, mesh="box", rotation=None):
    """An axis-aligned box from corner lo to corner hi (a unit mesh scaled to fit)."""
    center = [(a + b) / 2 for a, b in zip(lo, hi)]
    size = [abs(b - a) for a, b in zip(lo, hi)]
    obj = {"name": name, "position": r3(center), "scale": r3(size),
           "components": [renderer(color, material, mesh, shadows)]}
    if rotation:
        obj["rotation"] = r3(rotation)
    if collider:
        obj["components"].append({"type": "BoxCollider", "fields": {"size": [1, 1, 1]}})
    return obj


def solid(name, lo, hi):
    """A collider with nothing drawn."""
    center = [(a + b) / 2 for a, b in zip(lo, hi)]
    size = [abs(b - a) for a, b in zip(lo, hi)]
    return {"name": name, "position": r3(center),
            "components": [{"type": "BoxCollider", "fields": {"size": r3(size)}}]}


# ---------------------------------------------------------------- walls with openings

class Opening:
    def __init__(self, axis, line, center, width, bottom, top, kind):
        self.axis, self.line, self.center, self.width = axis, line, center, width
        self.bottom, self.top, self.kind = bottom, top, kind


OPENINGS = []


def door(axis, line, center, width=1.2, level=0, height=2.2):
    OPENINGS.append(Opening(axis, line, center, width, FLOOR_TOP[level], FLOOR_TOP[level] + height, "door"))


def window(axis, line, center, width=1.3, level=0):
    OPENINGS.append(Opening(axis, line, center, width, FLOOR_TOP[level] + 0.9, FLOOR_TOP[level] + 2.1, "window"))


def wall_pieces(name, axis, line, a0, a1, y0, y1, t0, t1, color, material, glass=False):
    """Boxes for a wall on `line` (z = line when axis is "x": the wall runs along x from a0 to a1),
    thickness from t0 to t1 across the line, with the openings that lie on it cut out."""
    holes = sorted([o for o in OPENINGS if o.axis == axis and abs(o.line - line) < 1e-6
                    and o.center - o.width / 2 < a1 and o.center + o.width / 2 > a0
                    and o.bottom < y1 and o.top > y0], key=lambda o: o.center)
    out = []

    def piece(label, b0, b1, c0, c1):
        if b1 - b0 < 1e-3 or c1 - c0 < 1e-3:
            return
        if axis == "x":
            lo, hi = [b0, c0, t0], [b1, c1, t1]
        else:
            lo, hi = [t0, c0, b0], [t1, c1, b1]
        out.append(box(f"{name}{label}", lo, hi, color, material))

    cursor = a0
    for i, o in enumerate(holes):
        h0, h1 = max(o.center - o.width / 2, a0), min(o.center + o.width / 2, a1)
        piece(f" {i}", cursor, h0, y0, y1)
        piece(f" {i} above", h0, h1, max(o.top, y0), y1)
        piece(f" {i} below", h0, h1, y0, min(o.bottom, y1))
        if glass and o.kind == "window":
            mid = (t0 + t1) / 2
            if axis == "x":
                lo, hi = [h0, o.bottom, mid - 0.02], [h1, o.top, mid + 0.02]
            else:
                lo, hi = [mid - 0.02, o.bottom, h0], [mid + 0.02, o.top, h1]
            pane = box(f"{name} {i} glass", lo, hi, [0.7, 0.85, 0.95, 0.3], collider=True, shadows=False)
            out.append(pane)
        cursor = h1
    piece(" end" if holes else "", cursor, a1, y0, y1)
    return out


def slab(name, x0, x1, z0, z1, y0, y1, color, material, hole=None):
    """A floor or ceiling over the rectangle, leaving out `hole` (x0, x1, z0, z1) where it overlaps."""
    rects = [(x0, x1, z0, z1)]
    if hole:
        hx0, hx1, hz0, hz1 = hole
        if hx0 < x1 and hx1 > x0 and hz0 < z1 and hz1 > z0:
            hx0, hx1, hz0, hz1 = max(hx0, x0), min(hx1, x1), max(hz0, z0), min(hz1, z1)
            rects = [(x0, hx0, z0, z1), (hx1, x1, z0, z1), (hx0, hx1, z0, hz0), (hx0, hx1, hz1, z1)]
    out = []
    for i, (a0, a1, b0, b1) in enumerate(rects):
        if a1 - a0 > 1e-3 and b1 - b0 > 1e-3:
            out.append(box(f"{name} {i}" if len(rects) > 1 else name, [a0, y0, b0], [a1, y1, b1], color, material))
    return out


# ---------------------------------------------------------------- rooms

class Room:
    def __init__(self, name, area, level, x0, x1, z0, z1, floor, wall, wall_color, floor_color,
                 open_sides=(), exterior=()):
        self.name, self.area, self.level = name, area, level
        self.x0, self.x1, self.z0, self.z1 = x0, x1, z0, z1
        self.floor, self.wall, self.wall_color, self.floor_color = floor, wall, wall_color, floor_color
        self.open_sides, self.exterior = open_sides, exterior
        self.children = []

    def shell(self):
        y0, y1 = FLOOR_TOP[self.level], CEILING[self.level]
        t = 0.1
        kids = []
        kids += slab("Floor", self.x0, self.x1, self.z0, self.z1, y0 - 0.1, y0, self.floor_color, self.floor,
                     hole=WELL if self.level == 1 else None)
        kids += slab("Ceiling", self.x0, self.x1, self.z0, self.z1, y1, y1 + 0.1, [0.96, 0.95, 0.92], "plaster",
                     hole=WELL if self.level == 0 else None)
        c, m = self.wall_color, self.wall
        if "N" not in self.open_sides:  # z = z1
            kids += wall_pieces("Wall north", "x", self.z1, self.x0 + t, self.x1 - t, y0, y1, self.z1 - t, self.z1, c, m,
                                glass="N" in self.exterior)
        if "S" not in self.open_sides:  # z = z0
            kids += wall_pieces("Wall south", "x", self.z0, self.x0 + t, self.x1 - t, y0, y1, self.z0, self.z0 + t, c, m,
                                glass="S" in self.exterior)
        if "W" not in self.open_sides:  # x = x0
            kids += wall_pieces("Wall west", "z", self.x0, self.z0, self.z1, y0, y1, self.x0, self.x0 + t, c, m,
                                glass="W" in self.exterior)
        if "E" not in self.open_sides:  # x = x1
            kids += wall_pieces("Wall east", "z", self.x1, self.z0, self.z1, y0, y1, self.x1 - t, self.x1, c, m,
                                glass="E" in self.exterior)
        return kids

    def add(self, *objs):
        self.children.extend(objs)

    def build(self):
        return {"name": self.name, "components": [{"type": "StaticBatch"}],
                "children": self.shell() + self.children}


def lamp(name, pos, intensity=3.0, rng=7.0, color=(1.0, 0.86, 0.66), kind="Point", rotation=None, angle=70,
         shade_into=None):
    """A lamp's light; its shade, a glowing ball, goes into `shade_into` (a room or a batch's child list)
    so that it is merged with the room."""
    fields = {"type": kind, "color": r3(list(color) + [1]), "intensity": intensity, "range": rng}
    if kind == "Spot":
        fields["spotAngle"] = angle
    obj = {"name": name, "position": r3(pos), "components": [{"type": "Light", "fields": fields}]}
    if rotation:
        obj["rotation"] = r3(rotation)
    if shade_into is not None:
        shade = {"name": f"{name} shade", "position": r3(pos), "scale": [0.35, 0.22, 0.35],
                 "components": [renderer([1.0, 0.95, 0.8], mesh="sphere", shadows=False)]}
        if isinstance(shade_into, list):
            shade_into.append(shade)
        else:
            shade_into.add(shade)
    return obj


def ceiling_lamp(room, x, z, intensity=3.0, rng=7.5):
    y = CEILING[room.level] - 0.45
    cord = box("Cord", [x - 0.015, y + 0.1, z - 0.015], [x + 0.015, CEILING[room.level], z + 0.015],
               [0.2, 0.2, 0.2], collider=False, shadows=False)
    room.add(cord)
    return lamp(f"{room.name} lamp", [x, y, z], intensity, rng, shade_into=room)


# ---- furniture (each piece a few boxes)

WOOD_DARK = [0.45, 0.3, 0.2]
WOOD_LIGHT = [0.75, 0.6, 0.42]
WHITE = [0.92, 0.92, 0.9]


def table(name, x, z, w, d, y0=0.0, h=0.75, color=WOOD_LIGHT):
    top = box(f"{name} top", [x - w / 2, y0 + h - 0.05, z - d / 2], [x + w / 2, y0 + h, z + d / 2], color, "wood")
    legs = [box(f"{name} leg {i}", [x + sx * (w / 2 - 0.08) - 0.03, y0, z + sz * (d / 2 - 0.08) - 0.03],
                [x + sx * (w / 2 - 0.08) + 0.03, y0 + h - 0.05, z + sz * (d / 2 - 0.08) + 0.03], color, "wood")
            for i, (sx, sz) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)])]
    return [top] + legs


def chair(name, x, z, facing, y0=0.0, color=WOOD_DARK):
    """A chair whose back is on the side away from `facing` ("N", "S", "E", "W": where the sitter looks)."""
    seat = box(f"{name} seat", [x - 0.22, y0 + 0.42, z - 0.22], [x + 0.22, y0 + 0.47, z + 0.22], color, "wood")
    legs = box(f"{name} legs", [x - 0.2, y0, z - 0.2], [x + 0.2, y0 + 0.42, z + 0.2], color, "wood")
    off = {"N": (0, -0.2), "S": (0, 0.2), "E": (-0.2, 0), "W": (0.2, 0)}[facing]
    bx, bz = x + off[0], z + off[1]
    hw = (0.22, 0.03) if facing in "NS" else (0.03, 0.22)
    back = box(f"{name} back", [bx - hw[0], y0 + 0.47, bz - hw[1]], [bx + hw[0], y0 + 0.95, bz + hw[1]], color,
               "wood", collider=False)
    return [seat, legs, back]


def bed(name, x0, z0, x1, z1, y0, cover, headboard_side="S"):
    frame = box(f"{name} frame", [x0, y0, z0], [x1, y0 + 0.3, z1], WOOD_DARK, "wood")
    mattress = box(f"{name} mattress", [x0 + 0.05, y0 + 0.3, z0 + 0.05], [x1 - 0.05, y0 + 0.52, z1 - 0.05],
                   cover, "fabric")
    if headboard_side == "S":
        head = box(f"{name} headboard", [x0, y0, z0 - 0.06], [x1, y0 + 1.0, z0], WOOD_DARK, "wood")
        pillow = box(f"{name} pillow", [x0 + 0.15, y0 + 0.52, z0 + 0.1], [x1 - 0.15, y0 + 0.66, z0 + 0.5],
                     WHITE, "fabric", collider=False)
    else:
        head = box(f"{name} headboard", [x0, y0, z1], [x1, y0 + 1.0, z1 + 0.06], WOOD_DARK, "wood")
        pillow = box(f"{name} pillow", [x0 + 0.15, y0 + 0.52, z1 - 0.5], [x1 - 0.15, y0 + 0.66, z1 - 0.1],
                     WHITE, "fabric", collider=False)
    return [frame, mattress, head, pillow]


def cabinet(name, lo, hi, color, handle_side=None):
    out = [box(name, lo, hi, color, "wood")]
    return out


def plant(name, x, z, y0=0.0):
    pot = box(f"{name} pot", [x - 0.2, y0, z - 0.2], [x + 0.2, y0 + 0.4, z + 0.2], [0.7, 0.4, 0.25], mesh="cylinder")
    pot["scale"] = r3([0.4, 0.2, 0.4])
    leaves = box(f"{name} leaves", [x - 0.35, y0 + 0.4, z - 0.35], [x + 0.35, y0 + 1.2, z + 0.35],
                 [0.2, 0.5, 0.2], mesh="sphere", collider=False)
    return [pot, leaves]


def picture(name, axis_side, x, y, z, w=0.8, h=0.6, color=(0.3, 0.45, 0.6)):
    """A framed picture hung on a wall: axis_side is the wall the picture hangs on."""
    d = 0.03
    if axis_side in "NS":
        sign = -1 if axis_side == "N" else 1
        frame = box(f"{name} frame", [x - w / 2, y - h / 2, z], [x + w / 2, y + h / 2, z + sign * d], WOOD_DARK,
                    collider=False)
        art = box(f"{name} art", [x - w / 2 + 0.06, y - h / 2 + 0.06, z + sign * d],
                  [x + w / 2 - 0.06, y + h / 2 - 0.06, z + sign * (d + 0.005)], list(color), collider=False)
    else:
        sign = -1 if axis_side == "E" else 1
        frame = box(f"{name} frame", [x, y - h / 2, z - w / 2], [x + sign * d, y + h / 2, z + w / 2], WOOD_DARK,
                    collider=False)
        art = box(f"{name} art", [x + sign * d, y - h / 2 + 0.06, z - w / 2 + 0.06],
                  [x + sign * (d + 0.005), y + h / 2 - 0.06, z + w / 2 - 0.06], list(color), collider=False)
    return [frame, art]


def door_leaf(name, opening, hinge_end, into):
    """An open door leaf, turned 90 degrees into a room: hinge_end -1 or +1 along the opening, into -1 or +1
    across the wall."""
    w = opening.width - 0.05
    y0, y1 = opening.bottom, opening.bottom + 2.1
    hinge = opening.center + hinge_end * opening.width / 2
    if opening.axis == "x":  # the wall runs along x at z = line
        x = hinge - hinge_end * 0.05
        z0 = opening.line + into * 0.1
        lo, hi = [x - 0.025, y0, min(z0, z0 + into * w)], [x + 0.025, y1, max(z0, z0 + into * w)]
    else:
        z = hinge - hinge_end * 0.05
        x0 = opening.line + into * 0.1
        lo, hi = [min(x0, x0 + into * w), y0, z - 0.025], [max(x0, x0 + into * w), y1, z + 0.025]
    leaf = box(name, lo, hi, [0.62, 0.45, 0.3], "wood")
    return leaf



# ---------------------------------------------------------------- fixtures the levels ask for

def tea_tray(room):
    """Her tea tray on the couch room's coffee table (top at 0.4 m): a teapot and a cup on it, and a
    free place at its west end where the level's sugar bowl stands."""
    y = 0.4
    room.add(box("Tea tray", [4.8, y, -1.5], [5.45, y + 0.02, -1.1], [0.55, 0.35, 0.2], "wood"),
             box("Tea tray rim", [4.8, y + 0.02, -1.52], [5.45, y + 0.05, -1.48], [0.5, 0.32, 0.18], collider=False),
             box("Teapot", [5.22, y + 0.02, -1.4], [5.38, y + 0.17, -1.24], [0.9, 0.9, 0.95], mesh="sphere"),
             box("Teapot lid", [5.27, y + 0.16, -1.35], [5.33, y + 0.2, -1.29], [0.3, 0.45, 0.75], mesh="sphere",
                 collider=False),
             box("Teapot spout", [5.14, y + 0.08, -1.34], [5.23, y + 0.11, -1.3], [0.9, 0.9, 0.95], collider=False),
             box("Saucer", [5.0, y + 0.02, -1.32], [5.14, y + 0.03, -1.18], [0.9, 0.9, 0.95], mesh="cylinder",
                 collider=False),
             box("Tea cup", [5.03, y + 0.03, -1.29], [5.11, y + 0.1, -1.21], [0.3, 0.45, 0.75], mesh="cylinder",
                 collider=False))


def garden_shed(lamps):
    """The garden shed behind the house (x -15 to -11, z -12 to -9): a wooden hut with its door on the
    side that faces the house, a shelf of tools along the back wall and a bulb under the roof."""
    x0, x1, z0, z1, top = -15.0, -11.0, -12.0, -9.0, 2.3
    plank, dark = [0.55, 0.4, 0.3], WOOD_DARK
    door_z0, door_z1, door_top = -11.1, -9.9, 2.05
    out = [box("Shed floor", [x0, -0.1, z0], [x1, 0.0, z1], [0.6, 0.5, 0.38], "wood"),
           box("Shed wall west", [x0, 0.0, z0], [x0 + 0.1, top, z1], plank, "wood"),
           box("Shed wall south", [x0, 0.0, z0], [x1, top, z0 + 0.1], plank, "wood"),
           box("Shed wall north", [x0, 0.0, z1 - 0.1], [x1, top, z1], plank, "wood"),
           box("Shed wall east 0", [x1 - 0.1, 0.0, z0], [x1, top, door_z0], plank, "wood"),
           box("Shed wall east 1", [x1 - 0.1, 0.0, door_z1], [x1, top, z1], plank, "wood"),
           box("Shed wall east above", [x1 - 0.1, door_top, door_z0], [x1, top, door_z1], plank, "wood"),
           box("Shed roof", [x0 - 0.25, top, z0 - 0.25], [x1 + 0.25, top + 0.12, z1 + 0.25], dark, "wood"),
           box("Shed door", [x1 + 0.02, 0.0, door_z1], [x1 + 0.07, door_top - 0.05, door_z1 + 1.1], dark, "wood"),
           # The shelf along the back wall, at chest height, on two brackets.
           box("Shed shelf", [x0 + 0.1, 0.9, -11.5], [x0 + 0.5, 0.95, -9.5], WOOD_LIGHT, "wood"),
           box("Shed shelf bracket 0", [x0 + 0.1, 0.0, -11.45], [x0 + 0.45, 0.9, -11.35], dark, "wood"),
           box("Shed shelf bracket 1", [x0 + 0.1, 0.0, -9.65], [x0 + 0.45, 0.9, -9.55], dark, "wood"),
           box("Shed paint tin", [x0 + 0.15, 0.95, -11.4], [x0 + 0.35, 1.15, -11.2], [0.3, 0.5, 0.7], mesh="cylinder"),
           box("Shed flower pots", [x0 + 0.15, 0.95, -9.85], [x0 + 0.4, 1.1, -9.6], [0.7, 0.4, 0.25], mesh="cylinder"),
           box("Shed workbench", [-13.8, 0.0, z0 + 0.1], [-11.8, 0.85, z0 + 0.7], WOOD_LIGHT, "wood"),
           box("Shed rake", [-11.4, 0.0, z1 - 0.25], [-11.35, 1.6, z1 - 0.2], dark, collider=False)]
    lamps.append(lamp("Shed bulb", [-13.2, 2.05, -10.5], 2.0, 4.5, shade_into=out))
    return out


def rat_hole(room):
    """The rat's hiding place: a hole at the foot of the kitchen's south wall, in the gap beside the
    fridge, with crumbs in front of it."""
    z = -5.9
    # A dark disc on the wall, its axis across the wall, half of it below the floor: an arch.
    hole = {"name": "Rat hole", "position": [-3.56, 0.0, round(z + 0.004, 3)], "rotation": [90, 0, 0],
            "scale": [0.24, 0.01, 0.26], "components": [renderer([0.05, 0.04, 0.04], mesh="cylinder", shadows=False)]}
    room.add(hole,
             box("Rat crumbs", [-3.62, 0.0, z + 0.05], [-3.48, 0.006, z + 0.22], [0.85, 0.7, 0.45],
                 collider=False, shadows=False))


# ---------------------------------------------------------------- the plan

def plan():
    # Openings first: walls cut themselves around them.
    door("x", Z_MAX, -0.8, 1.2)            # front door: HallDown to the garden
    door("x", Z_MIN, -5.0, 1.1)            # back door: Kitchen to the garden
    door("z", -2.5, -3.0)                  # Kitchen - GalleryDown
    door("z", -2.5, 3.0)                   # BedroomDown - HallDown
    door("z", 2.5, 3.5, 1.4)               # CouchRoomDown - HallDown
    door("z", 2.5, -5.0)                   # CouchRoomDown - GalleryDown (under the landing)
    door("z", -2.5, -2.0, level=1)         # BedroomUp1 - GalleryUp
    door("z", 2.5, -5.0, level=1)          # BedroomUp2 - GalleryUp (from the landing)
    for level in (0, 1):
        window("x", Z_MAX, -5.2, level=level)
        window("x", Z_MIN, -6.8 if level == 0 else -5.2, 1.0, level=level)
        window("z", X_MIN, 3.0, level=level)
        window("z", X_MIN, -3.0, level=level)
        window("z", X_MAX, 3.0, level=level)
        window("z", X_MAX, -2.5, level=level)
        window("x", Z_MAX, 5.2, level=level)
        window("x", Z_MIN, 5.2, level=level)
    window("x", Z_MAX, 1.2, 1.0, level=1)   # GalleryUp, over the front door
    window("x", Z_MIN, -0.5, 1.6, level=1)  # GalleryUp, the landing

    beige, green, blue, rose = [0.95, 0.9, 0.8], [0.8, 0.92, 0.82], [0.78, 0.86, 0.98], [0.98, 0.85, 0.85]
    rooms = {
        "Kitchen": Room("Kitchen", "Kitchen", 0, X_MIN, -2.5, Z_MIN, 0.0, "tiles", "plaster", [0.95, 0.93, 0.85],
                        [0.9, 0.9, 0.88], exterior="WS"),
        "BedroomDown": Room("BedroomDown", "BedroomDown", 0, X_MIN, -2.5, 0.0, Z_MAX, "wood", "wallpaper", green,
                            WOOD_LIGHT, exterior="WN"),
        "GalleryDown": Room("GalleryDown", "GalleryDown", 0, -2.5, 2.5, Z_MIN, 0.0, "wood", "wallpaper", beige,
                            [0.8, 0.65, 0.5], open_sides="N", exterior="S"),
        "HallDown": Room("HallDown", "HallDown", 0, -2.5, 2.5, 0.0, Z_MAX, "tiles", "wallpaper", beige,
                         [0.85, 0.75, 0.65], open_sides="S", exterior="N"),
        "CouchRoomDown": Room("CouchRoomDown", "CouchRoomDown", 0, 2.5, X_MAX, Z_MIN, Z_MAX, "wood", "wallpaper",
                              rose, [0.7, 0.55, 0.4], exterior="ENS"),
        "BedroomUp1": Room("BedroomUp1", "BedroomUp1", 1, X_MIN, -2.5, Z_MIN, Z_MAX, "wood", "wallpaper", blue,
                           WOOD_LIGHT, exterior="WNS"),
        "GalleryUp": Room("GalleryUp", "GalleryUp", 1, -2.5, 2.5, Z_MIN, Z_MAX, "wood", "wallpaper", beige,
                          [0.8, 0.65, 0.5], exterior="NS"),
        "BedroomUp2": Room("BedroomUp2", "BedroomUp2", 1, 2.5, X_MAX, Z_MIN, Z_MAX, "wood", "wallpaper", green,
                           WOOD_LIGHT, exterior="ENS"),
    }
    lamps = []

    # ---- Kitchen: counter and cupboards along the south and west walls, table in the middle.
    k = rooms["Kitchen"]
    k.add(box("Counter south", [-7.9, 0, -5.9], [-5.8, 0.88, -5.3], WHITE, "wood"),
          box("Counter south top", [-7.9, 0.88, -5.9], [-5.8, 0.92, -5.25], [0.3, 0.3, 0.32]),
          box("Counter west", [-7.9, 0, -5.3], [-7.3, 0.88, -1.2], WHITE, "wood"),
          box("Counter west top", [-7.95, 0.88, -5.3], [-7.25, 0.92, -1.2], [0.3, 0.3, 0.32]),
          box("Sink", [-7.85, 0.86, -3.6], [-7.4, 0.93, -2.9], [0.75, 0.78, 0.8], collider=False),
          box("Stove", [-7.88, 0.92, -2.2], [-7.35, 0.95, -1.5], [0.1, 0.1, 0.1], collider=False),
          box("Wall cupboards", [-7.9, 1.6, -5.3], [-7.55, 2.3, -1.2], [0.8, 0.85, 0.9], "wood"),
          box("Fridge", [-4.6, 0, -5.9], [-3.8, 1.9, -5.2], [0.85, 0.88, 0.9]),
          box("Fridge handle", [-3.9, 0.9, -5.2], [-3.86, 1.5, -5.16], [0.5, 0.5, 0.5], collider=False))
    k.add(*table("Kitchen table", -5.2, -2.6, 1.4, 0.9))
    k.add(*chair("Chair 1", -5.2, -1.8, "S"), *chair("Chair 2", -5.2, -3.4, "N"),
          *chair("Chair 3", -6.2, -2.6, "E"), *chair("Chair 4", -4.2, -2.6, "W"))
    lamps.append(ceiling_lamp(k, -5.2, -2.8))
    rat_hole(k)

    # ---- BedroomDown: a bed against the west wall, wardrobe, bedside lamp.
    b = rooms["BedroomDown"]
    b.add(*bed("Bed", -7.9, 1.6, -5.9, 3.6, 0.0, [0.5, 0.6, 0.8], headboard_side="S"))
    b.add(box("Wardrobe", [-4.2, 0, 5.3], [-2.7, 2.1, 5.9], WOOD_DARK, "wood"),
          box("Nightstand", [-7.9, 0, 0.7], [-7.3, 0.55, 1.3], WOOD_LIGHT, "wood"),
          box("Rug", [-6.8, 0.0, 3.8], [-4.8, 0.01, 5.2], [0.6, 0.3, 0.3], "fabric", collider=False))
    lamps.append(ceiling_lamp(b, -5.2, 3.0, 2.5))
    lamps.append(lamp("Bedside lamp down", [-7.6, 0.85, 1.0], 1.2, 3.0, shade_into=b))
    b.add(box("Bedside lamp down foot", [-7.65, 0.55, 0.95], [-7.55, 0.75, 1.05], [0.3, 0.3, 0.3], collider=False))

    # ---- GalleryDown: the stairs on the east side, a sideboard and a plant.
    g = rooms["GalleryDown"]
    g.add(box("Sideboard", [-2.4, 0, -1.6], [-1.9, 0.8, -0.2], WOOD_DARK, "wood"),
          *plant("Plant", -1.9, -5.5), *picture("Picture 1", "W", -2.4, 1.7, -5.0, 1.0, 0.7, (0.7, 0.5, 0.3)))
    lamps.append(ceiling_lamp(g, -0.4, -3.0))

    # ---- HallDown: coat rack, shoe cabinet, mat at the door.
    h = rooms["HallDown"]
    h.add(box("Shoe cabinet", [-2.4, 0, 0.8], [-1.9, 0.9, 2.2], WHITE, "wood"),
          box("Coat rack", [0.6, 0, 5.6], [0.7, 1.8, 5.7], WOOD_DARK),
          box("Coat rack hooks", [0.2, 1.6, 5.6], [1.1, 1.7, 5.9], WOOD_DARK, collider=False),
          box("Door mat", [-1.4, 0.0, 4.9], [-0.2, 0.012, 5.7], [0.45, 0.35, 0.25], "fabric", collider=False),
          *picture("Picture 2", "W", -2.4, 1.6, 4.2, 0.7, 0.9, (0.35, 0.55, 0.4)))
    lamps.append(ceiling_lamp(h, -0.5, 3.0))

    # ---- CouchRoomDown: couch facing the television, coffee table, bookshelf, floor lamp.
    c = rooms["CouchRoomDown"]
    c.add(box("Couch seat", [6.5, 0, -3.0], [7.5, 0.45, 0.4], [0.35, 0.45, 0.6], "fabric"),
          box("Couch back", [7.5, 0, -3.0], [7.9, 0.9, 0.4], [0.35, 0.45, 0.6], "fabric"),
          box("Couch arm 1", [6.5, 0.45, -3.0], [7.5, 0.65, -2.8], [0.35, 0.45, 0.6], "fabric"),
          box("Couch arm 2", [6.5, 0.45, 0.2], [7.5, 0.65, 0.4], [0.35, 0.45, 0.6], "fabric"),
          box("Armchair", [5.0, 0, 1.8], [5.9, 0.45, 2.7], [0.6, 0.35, 0.3], "fabric"),
          box("Armchair back", [5.0, 0.45, 2.5], [5.9, 0.95, 2.7], [0.6, 0.35, 0.3], "fabric"),
          box("TV stand", [2.6, 0, -2.4], [3.1, 0.5, -0.2], WOOD_DARK, "wood"),
          box("TV", [2.75, 0.5, -2.1], [2.85, 1.25, -0.5], [0.05, 0.05, 0.06]),
          box("Bookshelf", [5.0, 0, -5.9], [7.0, 2.0, -5.5], WOOD_LIGHT, "wood"),
          box("Rug", [3.6, 0.0, -2.6], [6.2, 0.01, 0.0], [0.7, 0.55, 0.35], "fabric", collider=False))
    c.add(*table("Coffee table", 5.0, -1.3, 1.0, 0.6, h=0.4, color=WOOD_DARK))
    for i in range(5):
        c.add(box(f"Books {i}", [5.1 + i * 0.38, 1.05, -5.85], [5.4 + i * 0.38, 1.35, -5.6],
                  [[0.7, 0.2, 0.2], [0.2, 0.4, 0.7], [0.8, 0.7, 0.2], [0.3, 0.6, 0.3], [0.5, 0.3, 0.6]][i],
                  collider=False))
    c.add(box("Floor lamp pole", [7.45, 0, 1.0], [7.55, 1.5, 1.1], [0.25, 0.25, 0.25]))
    lamps.append(ceiling_lamp(c, 5.2, -3.0))
    lamps.append(ceiling_lamp(c, 5.2, 3.0, 2.5))
    lamps.append(lamp("Floor lamp", [7.5, 1.6, 1.05], 1.5, 4.0, shade_into=c))
    tea_tray(c)

    # ---- BedroomUp1: the parents' double bed, wardrobe, dresser, desk.
    f = 3.2
    u1 = rooms["BedroomUp1"]
    u1.add(*bed("Double bed", -7.9, -2.0, -5.7, 0.2, f, [0.75, 0.45, 0.5], headboard_side="S"))
    u1.add(box("Wardrobe", [-7.9, f, 4.0], [-7.3, f + 2.2, 5.9], WOOD_DARK, "wood"),
           box("Dresser", [-4.6, f, -5.9], [-3.2, f + 0.9, -5.4], WOOD_LIGHT, "wood"),
           box("Mirror", [-4.3, f + 1.1, -5.9], [-3.5, f + 1.9, -5.87], [0.8, 0.88, 0.92], collider=False),
           box("Nightstand 1", [-7.9, f, -2.6], [-7.4, f + 0.5, -2.1], WOOD_LIGHT, "wood"),
           box("Nightstand 2", [-7.9, f, 0.3], [-7.4, f + 0.5, 0.8], WOOD_LIGHT, "wood"))
    u1.add(*table("Desk", -3.3, 3.5, 0.6, 1.2, y0=f), *chair("Desk chair", -3.9, 3.5, "E", y0=f))
    lamps.append(ceiling_lamp(u1, -5.2, -1.0, 2.5))
    lamps.append(ceiling_lamp(u1, -5.2, 3.5, 2.5))
    lamps.append(lamp("Desk lamp", [-3.3, f + 1.2, 3.9], 1.5, 3.5, kind="Spot", rotation=[-90, 0, 0], angle=80,
                      shade_into=u1))

    # ---- GalleryUp: railing round the stair well, a bench and a plant.
    gu = rooms["GalleryUp"]
    wx0, wx1, wz0, wz1 = WELL
    gu.add(box("Railing west", [wx0 - 0.05, f, wz0], [wx0, f + 1.0, wz1], WOOD_DARK, "wood"),
           box("Railing north", [wx0 - 0.05, f, wz1], [2.4, f + 1.0, wz1 + 0.05], WOOD_DARK, "wood"),
           box("Bench", [-2.4, f, 1.5], [-1.9, f + 0.45, 3.5], WOOD_LIGHT, "wood"),
           *plant("Plant up", -2.0, 5.4, y0=f),
           *picture("Picture 3", "W", -2.4, f + 1.6, -4.0, 1.2, 0.8, (0.3, 0.5, 0.7)))
    lamps.append(ceiling_lamp(gu, -0.5, -3.5))
    lamps.append(ceiling_lamp(gu, -0.5, 3.0))

    # ---- BedroomUp2: the guest room: a single bed, desk, bookshelf, toy box.
    u2 = rooms["BedroomUp2"]
    u2.add(*bed("Single bed", 6.7, 1.5, 7.9, 3.8, f, [0.4, 0.7, 0.5], headboard_side="N"))
    u2.add(box("Bookshelf", [7.4, f, -3.5], [7.9, f + 1.8, -1.8], WOOD_LIGHT, "wood"),
           box("Toy box", [3.0, f, 5.2], [4.0, f + 0.5, 5.8], [0.8, 0.5, 0.2], "wood"),
           box("Wardrobe", [2.6, f, -2.0], [3.2, f + 2.1, -0.2], WOOD_DARK, "wood"))
    u2.add(*table("Desk 2", 5.0, -5.5, 1.2, 0.6, y0=f), *chair("Desk chair 2", 5.0, -4.9, "S", y0=f))
    lamps.append(ceiling_lamp(u2, 5.2, -2.5, 2.5))
    lamps.append(ceiling_lamp(u2, 5.2, 3.0, 2.5))

    # Fixtures the Quiet Morning levels stand on (each level's own function).
    spare_key_fixtures(rooms)
    cat_burglar_fixtures(rooms)
    portrait_artist_fixtures(rooms)
    birthday_gift_fixtures(rooms)

    # ---- the stairs: steps to look at, one ramp to walk on.
    stairs = {"name": "Stairs", "components": [{"type": "StaticBatch"}], "children": []}
    steps, run, rise = 16, (STAIR_BOTTOM_Z - STAIR_TOP_Z), FLOOR_TOP[1]
    for i in range(steps):
        z1 = STAIR_BOTTOM_Z - run * i / steps
        z0 = STAIR_BOTTOM_Z - run * (i + 1) / steps
        stairs["children"].append(box(f"Step {i}", [STAIR_X[0], 0, z0], [STAIR_X[1], rise * (i + 1) / steps, z1],
                                      [0.62, 0.45, 0.3], "wood", collider=False))
    # The ramp's walking surface runs 0.1 m above the step edges, from the hall floor to the landing.
    slope = math.atan2(rise, run)
    length = math.hypot(run, rise) + 0.4
    mid_z, mid_y = (STAIR_BOTTOM_Z + STAIR_TOP_Z) / 2, rise / 2 + 0.1
    thickness = 0.2
    cy, cz = mid_y - math.cos(slope) * thickness / 2, mid_z - math.sin(slope) * thickness / 2
    stairs["children"].append({
        "name": "Ramp", "position": r3([(STAIR_X[0] + STAIR_X[1]) / 2, cy, cz]),
        "rotation": r3([math.degrees(slope), 0, 0]),
        "components": [{"type": "BoxCollider", "fields": {"size": r3([STAIR_X[1] - STAIR_X[0], thickness, length])}}]})
    stairs["children"].append(box("Stair rail", [STAIR_X[0] - 0.05, 0.0, STAIR_TOP_Z], [STAIR_X[0], 0.9, STAIR_BOTTOM_Z],
                                  WOOD_DARK, "wood", collider=False, rotation=None))

    # ---- outer shell, roof, garden.
    outside = {"name": "Exterior", "components": [{"type": "StaticBatch"}], "children": []}
    ext = [0.93, 0.88, 0.78]
    for level in (0, 1):
        y0, y1 = FLOOR_TOP[level] - (0.1 if level == 0 else 0.0), FLOOR_TOP[level + 1] if level == 0 else CEILING[1] + 0.1
        sfx = " up" if level else ""
        outside["children"] += wall_pieces("Shell north" + sfx, "x", Z_MAX, X_MIN - 0.1, X_MAX + 0.1, y0, y1,
                                           Z_MAX, Z_MAX + 0.1, ext, "plaster")
        outside["children"] += wall_pieces("Shell south" + sfx, "x", Z_MIN, X_MIN - 0.1, X_MAX + 0.1, y0, y1,
                                           Z_MIN - 0.1, Z_MIN, ext, "plaster")
        outside["children"] += wall_pieces("Shell west" + sfx, "z", X_MIN, Z_MIN, Z_MAX, y0, y1, X_MIN - 0.1, X_MIN,
                                           ext, "plaster")
        outside["children"] += wall_pieces("Shell east" + sfx, "z", X_MAX, Z_MIN, Z_MAX, y0, y1, X_MAX, X_MAX + 0.1,
                                           ext, "plaster")
    # The band between the storeys, where the upper floor meets the outer walls.
    roof_y = CEILING[1] + 0.1
    half_w = (Z_MAX - Z_MIN) / 2 + 0.6
    pitch = math.radians(32)
    rise_r = math.tan(pitch) * half_w
    slope_len = half_w / math.cos(pitch) + 0.05
    for side, sign in (("front", 1), ("back", -1)):
        outside["children"].append({
            "name": f"Roof {side}", "position": r3([0, roof_y + rise_r / 2, sign * half_w / 2]),
            "rotation": r3([sign * math.degrees(pitch), 0, 0]), "scale": r3([X_MAX - X_MIN + 1.0, 0.15, slope_len]),
            "components": [renderer([0.55, 0.25, 0.2], mesh="box")]})
    for side, x in (("west", X_MIN - 0.1), ("east", X_MAX + 0.1)):
        # Gable ends: stacked boxes that step up under the roof.
        for i in range(6):
            zh = (half_w - 0.6) * (1 - (i + 1) / 6)
            y = roof_y + rise_r * i / 6
            outside["children"].append(box(f"Gable {side} {i}", [x - 0.1, y, -zh], [x + 0.1, y + rise_r / 6, zh],
                                           ext, "plaster", collider=False))
    # Above the upper ceilings (6.0 to 6.1 m), never level with them.
    outside["children"].append(box("Flat roof", [X_MIN - 0.1, roof_y, Z_MIN - 0.1],
                                   [X_MAX + 0.1, roof_y + 0.05, Z_MAX + 0.1], [0.5, 0.5, 0.5], collider=True))

    garden = {"name": "Garden", "components": [{"type": "StaticBatch"}], "children": [
        box("Lawn", [-20, -0.2, -16], [20, -0.1, 18], [0.85, 1.0, 0.85], "grass"),
        box("Path", [-1.4, -0.1, 6.1], [-0.2, -0.08, 18], [0.7, 0.66, 0.6], "tiles", collider=False),
        box("Back step", [-5.6, -0.1, -6.8], [-4.4, 0.0, -6.1], [0.6, 0.6, 0.6]),
        box("Front step", [-1.5, -0.1, 6.1], [-0.1, 0.0, 6.8], [0.6, 0.6, 0.6]),
    ]}
    for i, (x0, z0, x1, z1) in enumerate([(-20, 17.8, -1.6, 18), (0.0, 17.8, 20, 18), (-20, -16, 20, -15.8),
                                          (-20, -16, -19.8, 18), (19.8, -16, 20, 18)]):
        garden["children"].append(box(f"Fence {i}", [x0, -0.1, z0], [x1, 1.0, z1], [0.85, 0.85, 0.82], "wood"))
    for i, (x, z) in enumerate([(-13, 10), (12, -10), (14, 11)]):
        garden["children"].append(box(f"Tree {i} trunk", [x - 0.2, -0.1, z - 0.2], [x + 0.2, 2.2, z + 0.2],
                                      [0.45, 0.32, 0.2], mesh="cylinder"))
        garden["children"][-1]["scale"] = r3([0.4, 1.15, 0.4])
        garden["children"].append(box(f"Tree {i} crown", [x - 1.5, 2.0, z - 1.5], [x + 1.5, 5.0, z + 1.5],
                                      [0.25, 0.5, 0.22], mesh="sphere", collider=False))
    garden["children"] += garden_shed(lamps)
    lamps.append(lamp("Porch light", [-0.8, 2.6, 6.4], 2.0, 6.0, kind="Spot", rotation=[-60, 180, 0], angle=90,
                      shade_into=garden["children"]))
    lamps.append(lamp("Back light", [-5.0, 2.6, -6.4], 2.0, 6.0, kind="Spot", rotation=[-60, 0, 0], angle=90,
                      shade_into=garden["children"]))

    quiet_morning_first_levels(rooms, garden)

    # ---- door leaves, open into the rooms.
    doors = {"name": "Doors", "components": [{"type": "StaticBatch"}], "children": []}
    hinge = [(-1, 1), (1, -1), (1, 1), (1, -1), (1, 1), (1, -1), (1, -1), (1, 1)]
    for i, o in enumerate(o for o in OPENINGS if o.kind == "door"):
        h_end, into = hinge[i]
        doors["children"].append(door_leaf(f"Door {i}", o, h_end, into))

    # ---- area volumes with the poses of the fail cut scenes.
    areas = {"name": "Areas", "children": []}

    def area(name, value, lo, hi, pose, yaw):
        center = [(a + b) / 2 for a, b in zip(lo, hi)]
        size = [b - a for a, b in zip(lo, hi)]
        # Layer 2 (IgnoreRaycast): the husband's interaction ray and ground check pass through the volumes.
        return {"name": name, "layer": 2, "position": r3(center), "components": [
            {"type": "BoxCollider", "fields": {"isTrigger": True, "size": r3(size)}},
            {"type": "AreaName", "fields": {"area": value}}],
            "children": [{"name": "CutScenePose", "position": r3([p - c for p, c in zip(pose, center)]),
                          "rotation": [0, yaw, 0]}]}

    for r in rooms.values():
        y0, y1 = FLOOR_TOP[r.level] - 0.1, CEILING[r.level] + (0.1 if r.level == 0 else 0.0)
        areas["children"].append(area(r.name, r.area, [r.x0, y0, r.z0], [r.x1, y1, r.z1],
                                      POSES[r.name][0], POSES[r.name][1]))
    outside_boxes = [("Outside front", [-20, -0.5, Z_MAX + 0.1], [20, 4, 18]),
                     ("Outside back", [-20, -0.5, -16], [20, 4, Z_MIN - 0.1]),
                     ("Outside west", [-20, -0.5, Z_MIN - 0.1], [X_MIN - 0.1, 4, Z_MAX + 0.1]),
                     ("Outside east", [X_MAX + 0.1, -0.5, Z_MIN - 0.1], [20, 4, Z_MAX + 0.1])]
    for i, (name, lo, hi) in enumerate(outside_boxes):
        a = area(name if i else "Outside", "Outside", lo, hi, POSES["Outside"][0], POSES["Outside"][1])
        if i:
            del a["children"]
        areas["children"].append(a)

    nav = {"name": "Navigation", "components": [{"type": "NavMeshSurface", "fields": {
        "cacheFile": "navmesh/house.navmesh", "agentRadius": 0.3, "agentHeight": 1.8, "agentMaxClimb": 0.35,
        "agentMaxSlope": 40, "cellSize": 0.1, "cellHeight": 0.05}}]}

    built_rooms = [r.build() for r in rooms.values()]
    portals = render_rooms(rooms, built_rooms, stairs, doors, outside, garden)
    house = {"name": "House", "children": [
        {"name": "Rooms", "children": built_rooms},
        stairs, doors, outside, garden,
        {"name": "Lamps", "children": lamps},
        areas, nav, portals]}
    return house


# ---------------------------------------------------------------- what the renderer sees of the house

def room_box(r):
    """A room's box, as its area volume: from under its floor to its ceiling."""
    y0, y1 = FLOOR_TOP[r.level] - 0.1, CEILING[r.level] + (0.1 if r.level == 0 else 0.0)
    return [r.x0, y0, r.z0], [r.x1, y1, r.z1]


def room_at(rooms, p):
    for r in rooms.values():
        lo, hi = room_box(r)
        if all(a <= v <= b for a, v, b in zip(lo, p, hi)):
            return r.name
    return "Outside"


def render_room(name, box=None):
    fields = {"room": name}
    if box:
        lo, hi = box
        fields["center"] = r3([(a + b) / 2 for a, b in zip(lo, hi)])
        fields["size"] = r3([b - a for a, b in zip(lo, hi)])
    return {"type": "RenderRoom", "fields": fields}


def no_shadow(piece):
    for c in piece["components"]:
        if c["type"] == "MeshRenderer":
            c["fields"]["castShadows"] = False


def render_rooms(rooms, built_rooms, stairs, doors, outside, garden):
    """Files the house's pieces under the rooms the renderer culls by (each room's box is its area volume;
    the shell and the garden are the outside; each door leaf is in the room it swings into; the stairs
    reach from the hall up into the upper gallery, so they are filed under no room and drawn whenever a
    room they touch is seen) and returns House/Portals: one opening for every door and window, the open
    wall between the lower gallery and the hall, and the stair well."""
    for r, obj in zip(rooms.values(), built_rooms):
        obj["components"].append(render_room(r.name, room_box(r)))
        # Nothing below the ground floors and the lawn is ever seen, so their shadows fall on nothing: left
        # out of the shadow map, they spare it the largest surfaces of the house.
        if r.level == 0:
            for piece in obj["children"]:
                if piece["name"].startswith("Floor"):
                    no_shadow(piece)
    for piece in garden["children"]:
        if piece["name"] == "Lawn":
            no_shadow(piece)
    # The well's east side, where the lower ceiling and the upper floor stop, showed the slab edges of the
    # rooms beyond the wall line: a strip of the gallery's wall closes it.
    wx0, wx1, wz0, wz1 = WELL
    gallery_up = built_rooms[list(rooms).index("GalleryUp")]
    gallery_up["children"].append(box("Stair well side", [wx1 - 0.1, CEILING[0], wz0], [wx1, FLOOR_TOP[1], wz1],
                                      [0.95, 0.9, 0.8], "wallpaper", collider=False))
    outside["components"].append(render_room("Outside"))
    garden["components"].append(render_room("Outside"))
    for leaf in doors["children"]:
        leaf["components"].append(render_room(room_at(rooms, leaf["position"])))

    portals = []

    def portal(name, pos, rotation, size, back, front):
        portals.append({"name": name, "position": r3(pos), "rotation": r3(rotation), "components": [
            {"type": "RenderPortal", "fields": {"back": back, "front": front, "size": r3(size)}}]})

    for i, o in enumerate(OPENINGS):
        mid = (o.bottom + o.top) / 2
        if o.axis == "x":  # a wall at z = line: the opening's +z is the world's +z
            pos, rot = [o.center, mid, o.line], [0, 0, 0]
            back, front = room_at(rooms, [o.center, mid, o.line - 0.15]), room_at(rooms, [o.center, mid, o.line + 0.15])
        else:  # a wall at x = line: turned so its +z is the world's +x
            pos, rot = [o.line, mid, o.center], [0, 90, 0]
            back, front = room_at(rooms, [o.line - 0.15, mid, o.center]), room_at(rooms, [o.line + 0.15, mid, o.center])
        if back != front:
            portal(f"{o.kind.capitalize()} {i}", pos, rot, [o.width, o.top - o.bottom], back, front)
    # The lower gallery and the hall share one open side (z = 0).
    portal("Gallery to hall", [0.0, 1.5, 0.0], [0, 0, 0], [5.0, 3.2], "GalleryDown", "HallDown")
    # The stair well: a hole in the upper floor, its +z turned up, on the line between the storeys' boxes;
    # one opening for each ground-floor room it lies over (the gallery and the end of the hall). The top
    # step stands 0.1 m above that line, so the openings are 0.3 m wider all round to show it.
    wx0, wx1, wz0, wz1 = WELL
    y = CEILING[0] + 0.1
    for r in rooms.values():
        if r.level != 0:
            continue
        x0, x1, z0, z1 = max(wx0, r.x0), min(wx1, r.x1), max(wz0, r.z0), min(wz1, r.z1)
        if x1 > x0 and z1 > z0:
            portal(f"Stair well over {r.name}", [(x0 + x1) / 2, y, (z0 + z1) / 2], [-90, 0, 0],
                   [x1 - x0 + 0.6, z1 - z0 + 0.6], r.name, "GalleryUp")
    return {"name": "Portals", "children": portals}


# ---------------------------------------------------------------- level fixtures

def spare_key_fixtures(rooms):
    """Spare Key: the key board on the kitchen's south wall between the fridge and the garden door,
    a small shelf under it where the spare key lies, in full view of the kitchen table."""
    k = rooms["Kitchen"]
    k.add(box("Key board", [-3.5, 1.3, -5.9], [-2.9, 1.7, -5.87], WOOD_DARK, "wood", collider=False),
          box("Key shelf", [-3.5, 1.2, -5.9], [-2.9, 1.24, -5.72], WOOD_DARK, "wood"))
    for i, x in enumerate((-3.35, -3.2, -3.05)):
        k.add(box(f"Key hook {i}", [x - 0.01, 1.55, -5.87], [x + 0.01, 1.57, -5.82], [0.75, 0.77, 0.8],
                  collider=False))


def cat_burglar_fixtures(rooms):
    """Cat Burglar: the cat's basket on the floor by the desk of the big bedroom, and the old rug round
    the bed that marks the creaking boards."""
    f = FLOOR_TOP[1]
    u1 = rooms["BedroomUp1"]
    u1.add(box("Creaky rug", [-7.9, f, -2.6], [-4.8, f + 0.012, 0.8], [0.55, 0.35, 0.25], "fabric", collider=False),
           box("Cat basket", [-3.65, f, 4.35], [-2.95, f + 0.06, 4.85], [0.6, 0.42, 0.25], "wood", collider=False),
           box("Cat basket rim", [-3.65, f + 0.06, 4.35], [-2.95, f + 0.16, 4.4], [0.6, 0.42, 0.25], "wood",
               collider=False),
           box("Cat basket rim 2", [-3.65, f + 0.06, 4.8], [-2.95, f + 0.16, 4.85], [0.6, 0.42, 0.25], "wood",
               collider=False),
           box("Cat cushion", [-3.6, f + 0.06, 4.4], [-3.0, f + 0.1, 4.8], [0.8, 0.3, 0.3], "fabric",
               collider=False))


def portrait_artist_fixtures(rooms):
    """Portrait Artist: her portrait on the upper gallery's east wall, north of the stair well, in a gilt
    frame: her face, hair and smile, in full view of the big bedroom's door."""
    f = FLOOR_TOP[1]
    gu = rooms["GalleryUp"]
    x, y, z = 2.4, f + 1.6, 3.0
    gold, skin, hair = [0.85, 0.65, 0.25], [0.93, 0.75, 0.64], [0.35, 0.2, 0.12]

    def part(name, dy, dz, size, color, mesh="box", depth=0.0):
        # A flat piece of the painting, `depth` m proud of the canvas.
        lo = [x - 0.04 - depth - size[0], y + dy - size[1] / 2, z + dz - size[2] / 2]
        hi = [x - 0.04 - depth, y + dy + size[1] / 2, z + dz + size[2] / 2]
        return box(name, lo, hi, color, mesh=mesh, collider=False, shadows=False)

    gu.add(box("Portrait frame", [x - 0.035, y - 0.6, z - 0.48], [x, y + 0.6, z + 0.48], gold, "wood",
               collider=False),
           part("Portrait canvas", 0, 0, [0.005, 1.05, 0.82], [0.45, 0.6, 0.55]),
           part("Portrait dress", -0.42, 0, [0.01, 0.3, 0.6], [0.8, 0.32, 0.48], depth=0.005),
           part("Portrait neck", -0.2, 0, [0.01, 0.16, 0.1], skin, depth=0.005),
           part("Portrait hair", 0.14, 0, [0.01, 0.5, 0.44], hair, mesh="sphere", depth=0.005),
           part("Portrait face", 0.08, 0, [0.012, 0.4, 0.32], skin, mesh="sphere", depth=0.01),
           part("Portrait eye 1", 0.14, -0.07, [0.01, 0.05, 0.05], [0.15, 0.2, 0.35], mesh="sphere", depth=0.02),
           part("Portrait eye 2", 0.14, 0.07, [0.01, 0.05, 0.05], [0.15, 0.2, 0.35], mesh="sphere", depth=0.02),
           part("Portrait nose", 0.06, 0, [0.01, 0.06, 0.03], [0.85, 0.62, 0.55], depth=0.02),
           part("Portrait smile", -0.04, 0, [0.01, 0.03, 0.12], [0.75, 0.2, 0.25], depth=0.02),
           part("Portrait plate", -0.66, 0, [0.01, 0.06, 0.3], gold, depth=-0.03))


def birthday_gift_fixtures(rooms):
    """Birthday Gift: her own pillow, a pink one with a frill, on the door side of the big bed."""
    f = FLOOR_TOP[1]
    u1 = rooms["BedroomUp1"]
    u1.add(box("Her pillow", [-6.55, f + 0.66, -1.95], [-5.95, f + 0.76, -1.45], [0.95, 0.6, 0.7], "fabric",
               collider=False),
           box("Her pillow frill", [-6.6, f + 0.66, -1.99], [-5.9, f + 0.7, -1.41], [0.98, 0.8, 0.85], "fabric",
               collider=False))


def quiet_morning_first_levels(rooms, garden):
    """Fixtures of the first Quiet Morning levels: the kitchen's high shelf on the wall it shares with
    the downstairs bedroom (the sugar stands on its top board) and a bench in the back garden beside
    the back door, where he drinks his coffee. The shelf's boards have no colliders: being high, they
    would cut the floor under them out of the navigation mesh and change her ways through the kitchen
    (the sugar on it is kept in place by its level)."""
    k = rooms["Kitchen"]
    x0, x1, wall = -5.7, -4.3, -0.1
    for i, y in enumerate((1.45, 1.85)):
        k.add(box(f"High shelf board {i}", [x0, y - 0.03, wall - 0.3], [x1, y, wall], WOOD_LIGHT, "wood", collider=False))
    for i, x in enumerate((x0 + 0.05, x1 - 0.05)):
        k.add(box(f"High shelf bracket {i}", [x - 0.02, 1.2, wall - 0.25], [x + 0.02, 1.85, wall], WOOD_DARK,
                  collider=False))
    k.add(box("High shelf jar 0", [x0 + 0.15, 1.45, wall - 0.22], [x0 + 0.3, 1.62, wall - 0.08], [0.75, 0.55, 0.3],
              mesh="cylinder", collider=False),
          box("High shelf jar 1", [x1 - 0.35, 1.45, wall - 0.22], [x1 - 0.2, 1.58, wall - 0.08], [0.45, 0.6, 0.4],
              mesh="cylinder", collider=False))
    seat_y = -0.1 + 0.45
    bx0, bx1, bz0, bz1 = -3.6, -2.2, -8.0, -7.55
    garden["children"].extend([
        box("Garden bench seat", [bx0, seat_y - 0.05, bz0], [bx1, seat_y, bz1], WOOD_LIGHT, "wood"),
        box("Garden bench back", [bx0, seat_y, bz0 - 0.06], [bx1, seat_y + 0.45, bz0], WOOD_LIGHT, "wood"),
        box("Garden bench legs 0", [bx0 + 0.05, -0.1, bz0], [bx0 + 0.12, seat_y - 0.05, bz1], WOOD_DARK, "wood"),
        box("Garden bench legs 1", [bx1 - 0.12, -0.1, bz0], [bx1 - 0.05, seat_y - 0.05, bz1], WOOD_DARK, "wood")])


# Where each area's fail cut scene stands: a free spot of floor and the way it faces (yaw, degrees). The
# cut scene's camera stands 2.5 m behind the pose (its local +z), so that spot is kept free and inside too.
POSES = {
    "Kitchen": ([-3.6, 0.0, -3.8], 0),
    "BedroomDown": ([-4.5, 0.0, 2.0], 37),
    "GalleryDown": ([-0.8, 0.0, -3.5], 0),
    "HallDown": ([-0.5, 0.0, 4.5], 180),
    "CouchRoomDown": ([4.5, 0.0, 0.5], 0),
    "BedroomUp1": ([-4.5, 3.2, -3.5], 0),
    "GalleryUp": ([-0.8, 3.2, -2.0], 0),
    "BedroomUp2": ([5.0, 3.2, -1.5], 0),
    "Outside": ([-0.8, 0.0, 10.0], 0),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "content", "prefabs", "house.json"))
    args = parser.parse_args()
    doc = {"comment": "Made by tools/gen_house.py; change that and run it again rather than editing this file.",
           "object": plan()}
    with open(args.out, "w") as f:
        json.dump(doc, f, separators=(",", ":"))
        f.write("\n")
    count = 0

    def walk(o):
        nonlocal count
        count += 1
        for ch in o.get("children", []):
            walk(ch)
    walk(doc["object"])
    print(f"{os.path.normpath(args.out)}: {count} objects, {os.path.getsize(args.out)} bytes")


if __name__ == "__main__":
    main()
