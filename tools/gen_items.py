#!/usr/bin/env python3
"""Writes the prefabs of the pickable item kinds (content/prefabs/items/KIND.json), the inventory's icon
table (content/prefabs/inventory.json), the action-point prefabs (content/prefabs/actions/) and the item
gallery scene (content/scenes/item_gallery.json).

    python3 tools/gen_items.py           write them
    python3 tools/gen_items.py --check   write nothing; fail naming each file that differs from what
                                         would be written, or that is left over from a kind no longer listed

The kinds are the table TIPTOE_ITEM_KINDS in game/core/ItemCategory.h, in its order.

Each item is built from primitives at its real size, in metres, standing on its origin: a root with
the tag "pickableItem", the layer PickableItem, a rigid body and one box collider round the whole
shape, the model below it, and an Indication child (a soft glow) shown while the item lies in the
level. Its carried pose (where it sits in the hand, turned and scaled) goes with it, and so does its
hand-over curve (a CurveMovement that flies it from the hand to an action point's spot along an arc).
A level drops one in by path and sets only its position and the hooks it wires (docs/LEVELS.md):
    {"name": "Kettle", "prefab": "prefabs/items/Kettle.json", "position": [x, y, z], "overrides": [
      {"path": "", "component": "PickableItem", "fields": {"onItemPicked": [...]}},
      {"path": "", "component": "CurveMovement", "fields": {"OnComplete": [...]}}]} The icons in
content/textures/items/ are pictures of these prefabs, made by tools/gen_icons; content/prefabs/inventory.json
lists them per kind for the player's inventory.
"""
import json
import math
import os
import re
import sys

LAYER_GENERIC_ACTION = 8
LAYER_PICKABLE_ITEM = 9

HERE = os.path.dirname(os.path.abspath(__file__))
KINDS_TABLE = os.path.join(HERE, "..", "game", "core", "ItemCategory.h")


def read_kinds(path=KINDS_TABLE):
    """The kinds of the table: the X(Name) entries of the TIPTOE_ITEM_KINDS block, in order."""
    with open(path) as f:
        lines = f.read().split("\n")
    start = next((i for i, line in enumerate(lines) if line.startswith("#define TIPTOE_ITEM_KINDS(X)")), None)
    if start is None:
        raise SystemExit(f"{path}: no '#define TIPTOE_ITEM_KINDS(X)' table")
    kinds = []
    for number, line in enumerate(lines[start + 1:], start + 2):
        entry = line.rstrip("\\ \t").strip()
        match = re.fullmatch(r"X\(([A-Za-z][A-Za-z0-9]*)\)", entry)
        if not match:
            raise SystemExit(f"{path}:{number}: expected an entry X(Name), found {line.strip()!r}")
        if match.group(1) in kinds:
            raise SystemExit(f"{path}:{number}: {match.group(1)} is listed twice")
        kinds.append(match.group(1))
        if not line.rstrip().endswith("\\"):
            break
    return kinds


KINDS = read_kinds()


def r3(v):
    return [round(float(x), 4) for x in v]


class Model:
    def __init__(self):
        self.parts = []
        self.lo = [1e9] * 3
        self.hi = [-1e9] * 3

    def add(self, name, mesh, center, size, color, rotation=None, shadows=True, extent=None):
        """A part: size is the real extent (box: edges; sphere: diameters; cylinder and capsule:
        diameter x, height, diameter z)."""
        if mesh in ("cylinder", "capsule"):
            scale = [size[0], size[1] / 2, size[2]]
        else:
            scale = list(size)
        fields = {"mesh": mesh, "color": r3(list(color) + [1] if len(color) == 3 else color)}
        if not shadows:
            fields["castShadows"] = False
        part = {"name": name, "position": r3(center), "scale": r3(scale),
                "components": [{"type": "MeshRenderer", "fields": fields}]}
        if rotation:
            part["rotation"] = r3(rotation)
        self.parts.append(part)
        # The bounds: the part's extent, or a sphere round it when it is turned.
        half = [s / 2 for s in (extent or size)]
        if rotation and any(abs(a) > 1e-6 for a in rotation) and not extent:
            rad = math.sqrt(sum(h * h for h in half))
            half = [rad] * 3
        for i in range(3):
            self.lo[i] = min(self.lo[i], center[i] - half[i])
            self.hi[i] = max(self.hi[i], center[i] + half[i])
        return self


STEEL, WHITE, BLACK, GOLD = (0.75, 0.77, 0.8), (0.95, 0.95, 0.93), (0.08, 0.08, 0.09), (0.95, 0.75, 0.25)


def build(kind):
    m = Model()
    if kind == "Pin":  # a drawing pin, a little larger than life
        m.add("Head", "cylinder", [0, 0.006, 0], [0.05, 0.012, 0.05], (0.85, 0.1, 0.12))
        m.add("Grip", "cylinder", [0, 0.02, 0], [0.025, 0.018, 0.025], (0.85, 0.1, 0.12))
        m.add("Point", "cylinder", [0.0, 0.006, 0.035], [0.005, 0.045, 0.005], STEEL, rotation=[90, 0, 0])
    elif kind == "Bomb":  # a party popper: a striped paper tube with a foil cap, a fringe and a fuse
        pink = (0.9, 0.2, 0.55)
        m.add("Tube", "cylinder", [0, 0.1, 0], [0.07, 0.2, 0.07], pink)
        m.add("Stripe 1", "cylinder", [0, 0.06, 0], [0.073, 0.02, 0.073], GOLD)
        m.add("Stripe 2", "cylinder", [0, 0.14, 0], [0.073, 0.02, 0.073], GOLD)
        m.add("Cap", "sphere", [0, 0.205, 0], [0.08, 0.04, 0.08], GOLD)
        for i, (x, z, c) in enumerate([(0.015, 0, (0.2, 0.7, 0.95)), (-0.01, 0.012, (0.3, 0.85, 0.3)),
                                       (-0.005, -0.014, (1.0, 0.85, 0.2))]):
            m.add(f"Fringe {i}", "box", [x, 0.24, z], [0.008, 0.05, 0.02], c, shadows=False)
        m.add("Fuse", "cylinder", [0.05, 0.03, 0], [0.008, 0.05, 0.008], (0.8, 0.7, 0.5), rotation=[0, 0, -60],
              extent=[0.05, 0.03, 0.008])
    elif kind == "Atm":  # a bank card
        m.add("Card", "box", [0, 0.004, 0], [0.13, 0.008, 0.085], (0.15, 0.35, 0.8))
        m.add("Chip", "box", [-0.035, 0.0085, 0.005], [0.022, 0.002, 0.018], GOLD)
        m.add("Stripe", "box", [0.0, 0.0085, -0.028], [0.13, 0.002, 0.012], (0.9, 0.9, 0.95))
    elif kind == "BananaPeel":
        y = (0.95, 0.85, 0.2)
        m.add("Middle", "sphere", [0, 0.03, 0], [0.07, 0.06, 0.07], y)
        for i, a in enumerate([0, 120, 240]):
            r = math.radians(a)
            m.add(f"Flap {i}", "capsule", [math.sin(r) * 0.07, 0.012, math.cos(r) * 0.07], [0.05, 0.13, 0.02], y,
                  rotation=[90, a, 0], extent=[0.14, 0.024, 0.14])
        m.add("Stalk", "cylinder", [0, 0.07, 0], [0.015, 0.03, 0.015], (0.35, 0.25, 0.1))
    elif kind == "Salt":
        m.add("Body", "cylinder", [0, 0.05, 0], [0.06, 0.1, 0.06], WHITE)
        m.add("Cap", "sphere", [0, 0.1, 0], [0.062, 0.04, 0.062], STEEL)
        m.add("Label", "cylinder", [0, 0.05, 0], [0.063, 0.03, 0.063], (0.2, 0.4, 0.8))
    elif kind == "Tablets":  # a pill bottle
        m.add("Bottle", "cylinder", [0, 0.045, 0], [0.06, 0.09, 0.06], (0.95, 0.5, 0.1))
        m.add("Cap", "cylinder", [0, 0.1, 0], [0.064, 0.025, 0.064], WHITE)
        m.add("Label", "cylinder", [0, 0.045, 0], [0.062, 0.04, 0.062], WHITE)
        m.add("Cross", "box", [0, 0.045, 0.032], [0.02, 0.02, 0.004], (0.85, 0.1, 0.1))
    elif kind == "OilCan":
        m.add("Body", "cylinder", [0, 0.05, 0], [0.12, 0.1, 0.12], (0.85, 0.2, 0.15))
        m.add("Top", "cylinder", [0, 0.11, 0], [0.06, 0.03, 0.06], (0.2, 0.2, 0.2))
        m.add("Spout", "cylinder", [0.06, 0.17, 0], [0.012, 0.16, 0.012], (0.25, 0.25, 0.25), rotation=[0, 0, -45])
        m.add("Handle", "box", [-0.07, 0.09, 0], [0.02, 0.08, 0.02], (0.2, 0.2, 0.2))
    elif kind == "Cloth":  # a folded dish cloth
        m.add("Folded", "box", [0, 0.015, 0], [0.22, 0.03, 0.16], (0.3, 0.55, 0.85))
        m.add("Check 1", "box", [-0.05, 0.031, 0], [0.03, 0.002, 0.16], WHITE)
        m.add("Check 2", "box", [0.05, 0.031, 0], [0.03, 0.002, 0.16], WHITE)
        m.add("Check 3", "box", [0, 0.032, 0.0], [0.22, 0.002, 0.03], WHITE)
    elif kind == "Milk":  # a carton
        m.add("Carton", "box", [0, 0.1, 0], [0.08, 0.2, 0.08], WHITE)
        m.add("Band", "box", [0, 0.08, 0], [0.082, 0.06, 0.082], (0.2, 0.45, 0.85))
        m.add("Roof 1", "box", [0, 0.215, 0.02], [0.08, 0.005, 0.05], (0.2, 0.45, 0.85), rotation=[30, 0, 0],
              extent=[0.08, 0.04, 0.08])
        m.add("Roof 2", "box", [0, 0.215, -0.02], [0.08, 0.005, 0.05], (0.2, 0.45, 0.85), rotation=[-30, 0, 0],
              extent=[0.08, 0.04, 0.08])
    elif kind == "Kettle":
        m.add("Body", "cylinder", [0, 0.09, 0], [0.18, 0.18, 0.18], STEEL)
        m.add("Lid", "sphere", [0, 0.18, 0], [0.15, 0.05, 0.15], STEEL)
        m.add("Knob", "sphere", [0, 0.21, 0], [0.03, 0.03, 0.03], BLACK)
        m.add("Spout", "cylinder", [0.11, 0.13, 0], [0.03, 0.1, 0.03], STEEL, rotation=[0, 0, -50])
        m.add("Handle", "box", [-0.1, 0.15, 0], [0.025, 0.1, 0.03], BLACK)
        m.add("Handle top", "box", [-0.06, 0.205, 0], [0.08, 0.02, 0.03], BLACK)
        m.add("Base", "cylinder", [0, 0.006, 0], [0.2, 0.012, 0.2], BLACK)
    elif kind == "CoffeePowder":  # a jar of ground coffee
        m.add("Jar", "cylinder", [0, 0.06, 0], [0.09, 0.12, 0.09], (0.35, 0.2, 0.1))
        m.add("Lid", "cylinder", [0, 0.13, 0], [0.095, 0.02, 0.095], (0.8, 0.15, 0.1))
        m.add("Label", "cylinder", [0, 0.06, 0], [0.092, 0.05, 0.092], (0.95, 0.85, 0.6))
    elif kind == "Sugar":  # a box of sugar cubes
        m.add("Box", "box", [0, 0.06, 0], [0.14, 0.12, 0.07], WHITE)
        m.add("Band", "box", [0, 0.06, 0], [0.142, 0.04, 0.072], (0.2, 0.6, 0.95))
        for i in range(3):
            m.add(f"Cube {i}", "box", [-0.035 + 0.035 * i, 0.135, 0], [0.028, 0.028, 0.028], WHITE,
                  rotation=[0, 15 * i, 0], extent=[0.035, 0.028, 0.035])
    elif kind == "Coffee":  # a mug of coffee
        m.add("Mug", "cylinder", [0, 0.05, 0], [0.085, 0.1, 0.085], (0.9, 0.3, 0.2))
        m.add("Coffee", "cylinder", [0, 0.097, 0], [0.075, 0.008, 0.075], (0.25, 0.12, 0.05))
        m.add("Handle", "box", [0.055, 0.05, 0], [0.02, 0.06, 0.015], (0.9, 0.3, 0.2))
        m.add("Steam", "capsule", [0, 0.15, 0], [0.02, 0.07, 0.02], (0.95, 0.95, 0.95, 0.5), shadows=False)
    elif kind == "Cup":  # an empty teacup on its saucer
        m.add("Saucer", "cylinder", [0, 0.006, 0], [0.15, 0.012, 0.15], WHITE)
        m.add("Cup", "cylinder", [0, 0.045, 0], [0.09, 0.065, 0.09], WHITE)
        m.add("Rim", "cylinder", [0, 0.076, 0], [0.092, 0.006, 0.092], (0.2, 0.35, 0.8))
        m.add("Handle", "box", [0.055, 0.045, 0], [0.02, 0.04, 0.012], WHITE)
    elif kind == "PaintSpray":
        m.add("Can", "cylinder", [0, 0.09, 0], [0.066, 0.18, 0.066], (0.1, 0.7, 0.3))
        m.add("Shoulder", "sphere", [0, 0.18, 0], [0.066, 0.03, 0.066], STEEL)
        m.add("Cap", "cylinder", [0, 0.2, 0], [0.03, 0.03, 0.03], WHITE)
        m.add("Nozzle", "box", [0.012, 0.21, 0], [0.012, 0.008, 0.008], BLACK)
        m.add("Label", "cylinder", [0, 0.08, 0], [0.068, 0.05, 0.068], (0.95, 0.9, 0.2))
    elif kind == "Rat":
        g = (0.5, 0.48, 0.47)
        m.add("Body", "sphere", [0, 0.04, 0], [0.08, 0.07, 0.15], g)
        m.add("Head", "sphere", [0, 0.045, 0.085], [0.055, 0.05, 0.07], g)
        m.add("Ear 1", "cylinder", [0.022, 0.075, 0.075], [0.025, 0.005, 0.025], (0.85, 0.6, 0.6), rotation=[90, 0, 0])
        m.add("Ear 2", "cylinder", [-0.022, 0.075, 0.075], [0.025, 0.005, 0.025], (0.85, 0.6, 0.6), rotation=[90, 0, 0])
        m.add("Nose", "sphere", [0, 0.045, 0.12], [0.012, 0.012, 0.012], (0.9, 0.5, 0.55))
        m.add("Tail", "cylinder", [0, 0.015, -0.15], [0.01, 0.16, 0.01], (0.85, 0.6, 0.6), rotation=[80, 0, 0])
    elif kind == "PunchingBag":
        m.add("Bag", "capsule", [0, 0.32, 0], [0.3, 0.6, 0.3], (0.75, 0.1, 0.1))
        m.add("Band", "cylinder", [0, 0.32, 0], [0.305, 0.06, 0.305], BLACK)
        m.add("Top", "cylinder", [0, 0.63, 0], [0.12, 0.04, 0.12], BLACK)
        m.add("Strap", "cylinder", [0, 0.7, 0], [0.02, 0.12, 0.02], (0.4, 0.4, 0.4))
    elif kind == "Lipstick":
        m.add("Case", "cylinder", [0, 0.03, 0], [0.025, 0.06, 0.025], GOLD)
        m.add("Stick", "cylinder", [0, 0.072, 0], [0.018, 0.025, 0.018], (0.85, 0.05, 0.2))
        m.add("Tip", "sphere", [0, 0.085, 0], [0.018, 0.018, 0.018], (0.85, 0.05, 0.2))
        m.add("Cap", "cylinder", [0.04, 0.025, 0], [0.027, 0.05, 0.027], GOLD)
    elif kind == "RatTrap":
        m.add("Board", "box", [0, 0.006, 0], [0.1, 0.012, 0.2], (0.75, 0.6, 0.4))
        m.add("Bar", "box", [0, 0.016, 0.03], [0.085, 0.006, 0.006], STEEL)
        m.add("Jaw", "box", [0, 0.016, -0.03], [0.085, 0.006, 0.006], STEEL)
        m.add("Spring", "cylinder", [0, 0.02, 0], [0.016, 0.08, 0.016], STEEL, rotation=[0, 0, 90])
        m.add("Bait", "box", [0, 0.02, -0.07], [0.03, 0.015, 0.025], (1.0, 0.85, 0.2))
    elif kind == "Disk":  # a compact disc in its case
        m.add("Case", "box", [0, 0.005, 0], [0.14, 0.01, 0.125], (0.2, 0.2, 0.25, 1))
        m.add("Disc", "cylinder", [0.0, 0.012, 0], [0.12, 0.003, 0.12], (0.8, 0.82, 0.9))
        m.add("Label", "cylinder", [0.0, 0.0145, 0], [0.07, 0.002, 0.07], (0.6, 0.3, 0.8))
        m.add("Hole", "cylinder", [0.0, 0.016, 0], [0.015, 0.002, 0.015], BLACK)
    elif kind == "Punch":  # a glass bowl of party punch with fruit slices and a ladle
        m.add("Foot", "cylinder", [0, 0.01, 0], [0.14, 0.02, 0.14], (0.75, 0.85, 0.9))
        m.add("Bowl", "cylinder", [0, 0.075, 0], [0.3, 0.11, 0.3], (0.75, 0.85, 0.9))
        m.add("Punch", "cylinder", [0, 0.0815, 0], [0.27, 0.103, 0.27], (0.85, 0.12, 0.25))
        m.add("Lemon", "cylinder", [-0.05, 0.135, 0.04], [0.05, 0.006, 0.05], (1.0, 0.9, 0.3))
        m.add("Orange", "cylinder", [0.03, 0.135, -0.06], [0.05, 0.006, 0.05], (1.0, 0.55, 0.1))
        m.add("Ladle", "cylinder", [0.08, 0.2, 0], [0.012, 0.22, 0.012], STEEL, rotation=[0, 0, 30],
              extent=[0.11, 0.19, 0.012])
    elif kind == "GiftPack":
        m.add("Box", "box", [0, 0.09, 0], [0.2, 0.18, 0.2], (0.8, 0.1, 0.3))
        m.add("Ribbon 1", "box", [0, 0.09, 0], [0.205, 0.185, 0.04], GOLD)
        m.add("Ribbon 2", "box", [0, 0.09, 0], [0.04, 0.185, 0.205], GOLD)
        m.add("Bow 1", "sphere", [0.03, 0.2, 0], [0.06, 0.04, 0.035], GOLD)
        m.add("Bow 2", "sphere", [-0.03, 0.2, 0], [0.06, 0.04, 0.035], GOLD)
    elif kind == "Hammer":
        m.add("Handle", "box", [0, 0.015, 0.0], [0.03, 0.03, 0.28], (0.7, 0.5, 0.3))
        m.add("Head", "box", [0, 0.022, 0.15], [0.11, 0.044, 0.035], (0.35, 0.35, 0.38))
        m.add("Grip", "box", [0, 0.016, -0.1], [0.034, 0.032, 0.09], BLACK)
    elif kind == "Glue":
        m.add("Bottle", "cylinder", [0, 0.05, 0], [0.05, 0.1, 0.05], WHITE)
        m.add("Label", "cylinder", [0, 0.05, 0], [0.052, 0.05, 0.052], (0.2, 0.4, 0.85))
        m.add("Neck", "cylinder", [0, 0.11, 0], [0.03, 0.02, 0.03], (1.0, 0.55, 0.1))
        m.add("Tip", "cylinder", [0, 0.13, 0], [0.012, 0.03, 0.012], (1.0, 0.55, 0.1))
    elif kind == "Key":  # a big old key
        m.add("Bow", "cylinder", [0, 0.006, -0.045], [0.05, 0.012, 0.05], GOLD)
        m.add("Bow hole", "cylinder", [0, 0.007, -0.045], [0.022, 0.013, 0.022], (0.3, 0.22, 0.05))
        m.add("Shaft", "box", [0, 0.006, 0.02], [0.012, 0.012, 0.09], GOLD)
        m.add("Bit 1", "box", [0.012, 0.006, 0.055], [0.018, 0.012, 0.01], GOLD)
        m.add("Bit 2", "box", [0.01, 0.006, 0.035], [0.014, 0.012, 0.01], GOLD)
    elif kind == "Cat":
        o = (0.95, 0.55, 0.2)
        m.add("Body", "capsule", [0, 0.14, 0], [0.14, 0.34, 0.14], o, rotation=[90, 0, 0], extent=[0.14, 0.14, 0.34])
        m.add("Head", "sphere", [0, 0.22, 0.2], [0.13, 0.12, 0.12], o)
        m.add("Ear 1", "box", [0.035, 0.29, 0.2], [0.03, 0.04, 0.01], o, rotation=[0, 0, 20], extent=[0.04, 0.04, 0.01])
        m.add("Ear 2", "box", [-0.035, 0.29, 0.2], [0.03, 0.04, 0.01], o, rotation=[0, 0, -20], extent=[0.04, 0.04, 0.01])
        m.add("Eye 1", "sphere", [0.03, 0.235, 0.258], [0.02, 0.02, 0.01], (0.2, 0.7, 0.2))
        m.add("Eye 2", "sphere", [-0.03, 0.235, 0.258], [0.02, 0.02, 0.01], (0.2, 0.7, 0.2))
        m.add("Nose", "sphere", [0, 0.215, 0.262], [0.015, 0.012, 0.01], (0.9, 0.5, 0.55))
        for i, (x, z) in enumerate([(0.045, 0.1), (-0.045, 0.1), (0.045, -0.1), (-0.045, -0.1)]):
            m.add(f"Leg {i}", "cylinder", [x, 0.045, z], [0.035, 0.09, 0.035], o)
        m.add("Tail", "capsule", [0, 0.22, -0.22], [0.03, 0.2, 0.03], o, rotation=[-35, 0, 0], extent=[0.03, 0.16, 0.12])
        m.add("Stripes", "box", [0, 0.205, 0], [0.1, 0.01, 0.25], (0.75, 0.35, 0.1), extent=[0.1, 0.01, 0.25])
    else:
        raise SystemExit(f"no model for {kind}: add one to build() in tools/gen_items.py")
    return m


# How each kind sits in the hand: turned so the player sees it well, scaled to fill a part of the view.
CARRY = {
    "Pin": ([0, 0, 0], [60, 0, 0], 2.0), "Atm": ([0, 0, 0], [70, 0, 0], 1.4), "Key": ([0, 0, 0], [60, 30, 0], 1.6),
    "Disk": ([0, 0, 0], [70, 0, 0], 1.2), "Cloth": ([0, 0, 0], [40, 0, 0], 1.0), "RatTrap": ([0, 0, 0], [50, 90, 0], 1.0),
    "Hammer": ([0, 0, 0], [0, 90, -60], 0.9), "PunchingBag": ([0, -0.15, 0], [0, 0, 0], 0.45),
    "Cat": ([0, -0.1, 0], [0, 90, 0], 0.7), "Bomb": ([0, 0, 0], [0, 0, -20], 1.1),
    "Kettle": ([0, -0.05, 0], [0, 90, 0], 0.9), "Punch": ([0, -0.08, 0], [15, 0, 0], 0.75),
    "GiftPack": ([0, -0.05, 0], [0, 20, 0], 0.8), "BananaPeel": ([0, 0, 0], [45, 0, 0], 1.2),
    "Rat": ([0, 0, 0], [0, 120, 0], 1.2),
}


# The hand-over arc's height over its flight: up to the top at half-way and down onto the spot.
HAND_OVER_ARC = {"keys": [[0, 0], [0.5, 1], [1, 0]], "mode": "smooth"}


def icon_path(kind):
    return f"textures/items/{kind.lower()}.png"


def item_prefab(kind):
    m = build(kind)
    size = [h - l for l, h in zip(m.lo, m.hi)]
    center = [(h + l) / 2 for l, h in zip(m.lo, m.hi)]
    radius = max(size) * 0.5
    pos, rot, scale = CARRY.get(kind, ([0, 0, 0], [0, 0, 0], 1.2))
    volume = size[0] * size[1] * size[2]
    mass = round(min(max(volume * 400.0, 0.05), 3.0), 3)
    indication = {"name": "Indication", "position": r3([0, center[1], 0]), "children": [
        {"name": "Glow", "scale": r3([radius * 2.5] * 3), "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "sphere", "color": [1.0, 0.85, 0.3, 0.22],
                                                "castShadows": False}}]},
        {"name": "Ring", "position": r3([0, -center[1] + 0.003, 0]), "scale": r3([radius * 2.8, 0.003, radius * 2.8]),
         "components": [{"type": "MeshRenderer", "fields": {"mesh": "cylinder", "color": [1.0, 0.8, 0.2, 0.45],
                                                           "castShadows": False}}]}]}
    obj = {"name": kind, "tag": "pickableItem", "layer": LAYER_PICKABLE_ITEM, "components": [
        {"type": "Rigidbody", "fields": {"mass": mass}},
        {"type": "BoxCollider", "fields": {"size": r3(size), "center": r3(center)}},
        {"type": "PickableItem", "fields": {"itemType": kind, "indicationParticles": "Indication",
                                            "pickedUpPosition": r3(pos), "pickedUpRotation": r3(rot),
                                            "pickedUpScale": r3([scale] * 3)}},
        # The hand-over: from the hand to the action point's spot along an arc 0.4 m high, landing upright
        # (the spot's angles) at the item's size in the level.
        {"type": "CurveMovement", "fields": {"isPosition": True, "isRotation": True, "isScale": True,
                                             "directionFactor": 1, "heightFactor": 0.4, "targetScale": [1, 1, 1],
                                             "animationCurve": HAND_OVER_ARC}}],
        "children": [{"name": "Model", "children": m.parts}, indication]}
    return {"comment": f"The {kind}: made by tools/gen_items.py; its icon is {icon_path(kind)}.",
            "object": obj}, size


def action_prefabs():
    marker = {"name": "Indication", "children": [
        {"name": "Ring", "position": [0, 0.01, 0], "scale": [0.9, 0.005, 0.9], "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "cylinder", "color": [0.3, 0.8, 1.0, 0.45],
                                                "castShadows": False}}]},
        {"name": "Arrow", "position": [0, 1.9, 0], "rotation": [180, 0, 0], "scale": [0.12, 0.12, 0.12],
         "components": [{"type": "MeshRenderer", "fields": {"mesh": "meshes/pyramid.json",
                                                           "color": [0.3, 0.8, 1.0, 0.8], "castShadows": False}}]}]}
    point = {"comment": "An action point the player walks into: a trigger volume with a GenericAction; its hooks "
                        "(onEnteringTrigger, onExitingTrigger, onDoingAction) are set where it is placed.",
             "object": {"name": "ActionPoint", "components": [
                 {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [1.2, 2.0, 1.2], "center": [0, 1, 0]}},
                 {"type": "GenericAction", "fields": {"tagsToDetect": ["Player"], "layersToDetect": 1}}],
                 "children": [marker]}}
    listener = {"comment": "An action point the player looks at: tag genericAction on the GenericAction layer with a "
                           "collider for the interaction ray and a GenericActionListener; its onDoingAction hook "
                           "is set where it is placed.",
                "object": {"name": "ActionListener", "tag": "genericAction", "layer": LAYER_GENERIC_ACTION,
                           "components": [
                               {"type": "BoxCollider", "fields": {"size": [0.5, 0.5, 0.5], "center": [0, 0.25, 0]}},
                               {"type": "GenericActionListener", "fields": {"indicationParticles": "Indication"}}],
                           "children": [{"name": "Indication", "children": [
                               {"name": "Glow", "position": [0, 0.25, 0], "scale": [0.7, 0.7, 0.7], "components": [
                                   {"type": "MeshRenderer", "fields": {"mesh": "sphere",
                                                                       "color": [0.3, 0.8, 1.0, 0.22],
                                                                       "castShadows": False}}]}]}]}}
    return point, listener


def gallery(sizes):
    """A scene with every item on a table, its name's icon above it."""
    objs = [
        {"name": "Camera", "tag": "MainCamera", "position": [0, 2.1, 2.4], "rotation": [-40, 0, 0],
         "components": [{"type": "Camera", "fields": {"fieldOfView": 50, "backgroundColor": [0.2, 0.22, 0.26, 1]}}]},
        {"name": "Sun", "rotation": [-60, -30, 0], "components": [{"type": "Light", "fields": {
            "intensity": 1.0, "ambientColor": [0.45, 0.45, 0.5, 1]}}]},
        {"name": "Table", "position": [0, -0.05, -0.2], "scale": [4.2, 0.1, 2.2], "components": [
            {"type": "BoxCollider", "fields": {"size": [1, 1, 1]}},
            {"type": "MeshRenderer", "fields": {"mesh": "box", "color": [0.75, 0.6, 0.45, 1],
                                                "texture": "textures/wood.png", "normalMap": "textures/wood_n.png",
                                                "tiling": [2, 1]}}]},
    ]
    cols = 7
    items = []
    for i, kind in enumerate(KINDS):
        row, col = divmod(i, cols)
        x = -1.65 + col * 0.55
        z = -1.05 + row * 0.5
        items.append({"name": kind, "prefab": f"prefabs/items/{kind}.json", "position": r3([x, 0, z]),
                      "rotation": [0, 25, 0]})
    objs.append({"name": "Items", "children": items})
    icons = []
    for i, kind in enumerate(KINDS):
        row, col = divmod(i, 13)
        icons.append({"name": kind, "components": [
            {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                                                "anchoredPosition": [20 + col * 96, -12 - row * 96],
                                                "sizeDelta": [84, 84]}},
            {"type": "Image", "fields": {"sprite": icon_path(kind), "raycastTarget": False}}]})
    objs.append({"name": "Canvas", "components": [{"type": "Canvas", "fields": {"referenceResolution": [1280, 720]}}],
                 "children": icons})
    return {"comment": "Every item kind on one table with its inventory icon above (made by tools/gen_items.py).",
            "name": "item_gallery", "objects": objs}


def dump(doc):
    return json.dumps(doc, indent=1) + "\n"


def outputs():
    """Every file this generator makes: path under content/ -> text."""
    files = {}
    sizes = {}
    for kind in KINDS:
        doc, size = item_prefab(kind)
        sizes[kind] = size
        files[f"prefabs/items/{kind}.json"] = dump(doc)
    point, listener = action_prefabs()
    files["prefabs/actions/ActionPoint.json"] = dump(point)
    files["prefabs/actions/ActionListener.json"] = dump(listener)
    inventory = {"comment": "The inventory icon of every item kind (made by tools/gen_items.py, pictures by tools/gen_icons).",
                 "object": {"name": "Inventory", "components": [{"type": "Inventory", "fields": {"inventoryItems": [
                     {"itemType": kind, "itemIcon": icon_path(kind)} for kind in KINDS]}}]}}
    files["prefabs/inventory.json"] = dump(inventory)
    files["scenes/item_gallery.json"] = dump(gallery(sizes))
    return files


def check(content, files):
    """The files that differ from what would be written, and item prefabs of kinds not in the table."""
    faults = []
    for path, text in files.items():
        try:
            with open(os.path.join(content, path)) as f:
                same = f.read() == text
        except OSError:
            same = False
        if not same:
            faults.append(f"content/{path} differs from what tools/gen_items.py makes of the table")
    items = os.path.join(content, "prefabs", "items")
    for name in sorted(os.listdir(items)) if os.path.isdir(items) else []:
        if f"prefabs/items/{name}" not in files:
            faults.append(f"content/prefabs/items/{name} is no kind of the table in game/core/ItemCategory.h")
    return faults


def main():
    content = os.path.join(HERE, "..", "content")
    args = sys.argv[1:]
    if args not in ([], ["--check"]):
        raise SystemExit("usage: gen_items.py [--check]")
    files = outputs()
    if args == ["--check"]:
        faults = check(content, files)
        for fault in faults:
            print(fault, file=sys.stderr)
        if faults:
            raise SystemExit("run python3 tools/gen_items.py (and tools/gen_icons for new kinds)")
        print(f"{len(KINDS)} kinds: the item prefabs, the inventory and the gallery agree with the table")
        return
    for path, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(content, path)), exist_ok=True)
        with open(os.path.join(content, path), "w") as f:
            f.write(text)
    print(f"{len(KINDS)} items, 2 action points, the gallery scene")


if __name__ == "__main__":
    main()
