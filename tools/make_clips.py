#!/usr/bin/env python3
"""Writes the shared humanoid clips to content/clips/ (run from the repository root).

Rotations are Euler degrees relative to the bind pose (arms and legs hanging straight, facing
+z, +x to the character's right): negative x swings a limb forward, positive x bends a knee or
leans the spine forward, z lifts an arm sideways (positive for the right arm). Cyclic clips are
sampled from functions of the phase; the engine interpolates the keys smoothly.
"""
import json
import math
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "content", "clips")
SIDES = (("Left", -1.0), ("Right", 1.0))
FINGERS = ("Index", "Middle", "Ring", "Little")


def r(v):
    return round(v, 4)


class Clip:
    def __init__(self, length, loop=True):
        self.length = length
        self.loop = loop
        self.curves = []
        self.events = []

    def rot(self, bone, fn, samples=9):
        """fn(phase 0..1) -> Euler degrees [x, y, z]."""
        keys = []
        for i in range(samples):
            p = i / (samples - 1)
            keys.append({"t": r(p * self.length), "euler": [r(a) for a in fn(p)]})
        self.curves.append({"bone": bone, "property": "rotation", "keys": keys})

    def hold(self, bone, euler):
        self.curves.append({"bone": bone, "property": "rotation", "interpolation": "stepped",
                            "keys": [{"t": 0, "euler": [r(a) for a in euler]}]})

    def pos(self, bone, fn, samples=9):
        keys = []
        for i in range(samples):
            p = i / (samples - 1)
            keys.append({"t": r(p * self.length), "value": [r(a) for a in fn(p)]})
        self.curves.append({"bone": bone, "property": "position", "keys": keys})

    def root(self, distance=0.0, turn=0.0):
        if distance:
            self.curves.append({"root": True, "property": "position", "interpolation": "linear",
                                "keys": [{"t": 0, "value": [0, 0, 0]}, {"t": self.length, "value": [0, 0, distance]}]})
        if turn:
            keys = [{"t": r(self.length * i / 4), "euler": [0, r(turn * i / 4), 0]} for i in range(5)]
            self.curves.append({"root": True, "property": "rotation", "interpolation": "linear", "keys": keys})

    def fingers(self, side, curl, thumb=None, index=None):
        """Curls every finger of one hand by `curl` degrees per joint (the index by `index`)."""
        sign = -1.0 if side == "Right" else 1.0
        for f in FINGERS:
            c = curl if (f != "Index" or index is None) else index
            for j in ("Proximal", "Intermediate", "Distal"):
                self.hold(f"{side}{f}{j}", [0, 0, sign * c])
        t = curl * 0.6 if thumb is None else thumb
        for j in ("Proximal", "Intermediate", "Distal"):
            self.hold(f"{side}Thumb{j}", [t * 0.5, 0, sign * t * 0.4])

    def event(self, time, function):
        self.events.append({"time": r(time), "function": function})

    def write(self, name):
        doc = {"length": self.length, "loop": self.loop, "curves": self.curves}
        if self.events:
            doc["events"] = self.events
        with open(os.path.join(OUT, name + ".json"), "w") as f:
            json.dump(doc, f, indent=1)
            f.write("\n")


def S(p, k=1.0, phase=0.0):
    return math.sin(2 * math.pi * (k * p + phase))


def relaxed_hands(c, curl=18):
    for side, _ in SIDES:
        c.fingers(side, curl)


def idle():
    c = Clip(2.4)
    c.rot("Chest", lambda p: [1.5 * S(p), 0, 0])
    c.rot("Head", lambda p: [2 * S(p, 1, 0.25), 3 * S(p, 1, 0.1), 0])
    for side, x in SIDES:
        c.rot(f"{side}UpperArm", lambda p, x=x: [2 * S(p), 0, x * (5 + 1.5 * S(p))])
        c.rot(f"{side}LowerArm", lambda p: [-10 - 2 * S(p), 0, 0])
    c.pos("Hips", lambda p: [0, -0.005 + 0.004 * S(p), 0])
    relaxed_hands(c)
    return c


def gait(length, distance, thigh, knee, arm, elbow, lean, bob):
    c = Clip(length)
    c.root(distance)
    c.pos("Hips", lambda p: [0, -bob + bob * math.cos(4 * math.pi * p), 0])
    c.rot("Spine", lambda p: [lean, 5 * S(p), 0])
    c.rot("Chest", lambda p: [lean * 0.3, -8 * S(p), 0])
    c.rot("Head", lambda p: [-lean * 0.8, 3 * S(p), 0])
    for side, x in SIDES:
        ph = 0.0 if side == "Left" else 0.5
        # The swing leg bends most as it passes under the body; the foot stays near level.
        c.rot(f"{side}UpperLeg", lambda p, ph=ph: [-thigh * S(p, 1, ph), 0, 0], 13)
        c.rot(f"{side}LowerLeg", lambda p, ph=ph: [knee * max(0.0, S(p, 1, ph + 0.25)) + 6, 0, 0], 13)
        c.rot(f"{side}Foot", lambda p, ph=ph: [-0.5 * knee * max(0.0, S(p, 1, ph + 0.2)) + thigh * 0.4 * S(p, 1, ph), 0, 0], 13)
        c.rot(f"{side}UpperArm", lambda p, ph=ph, x=x: [arm * S(p, 1, ph), 0, x * 6], 13)
        c.rot(f"{side}LowerArm", lambda p, ph=ph: [-elbow - 0.3 * elbow * S(p, 1, ph + 0.5), 0, 0], 13)
    relaxed_hands(c, 25 if elbow < 40 else 60)
    return c


def turn(direction):
    c = Clip(1.2)
    c.root(turn=-90.0 * direction)
    for side, x in SIDES:
        ph = 0.0 if side == "Left" else 0.5
        c.rot(f"{side}UpperLeg", lambda p, ph=ph: [-14 * max(0.0, S(p, 1, ph)), -8 * direction * S(p, 1, ph), 0])
        c.rot(f"{side}LowerLeg", lambda p, ph=ph: [26 * max(0.0, S(p, 1, ph)), 0, 0])
        c.rot(f"{side}UpperArm", lambda p, x=x: [3 * S(p, 2), 0, x * 6])
        c.rot(f"{side}LowerArm", lambda p: [-14, 0, 0])
    c.rot("Spine", lambda p: [0, -6 * direction, 0])
    c.rot("Head", lambda p: [0, -12 * direction, 0])
    relaxed_hands(c)
    return c


def air(legs_l, legs_r, knees, arms_x, arms_z, lean):
    c = Clip(0.6)
    c.rot("Spine", lambda p: [lean, 0, 0], 3)
    c.rot("Head", lambda p: [-lean * 0.5, 0, 0], 3)
    for side, x in SIDES:
        thigh = legs_l if side == "Left" else legs_r
        c.rot(f"{side}UpperLeg", lambda p, t=thigh: [t + 3 * S(p), 0, 0], 5)
        c.rot(f"{side}LowerLeg", lambda p: [knees + 4 * S(p), 0, 0], 5)
        c.rot(f"{side}UpperArm", lambda p, x=x: [arms_x + 4 * S(p), 0, x * (arms_z + 5 * S(p))], 5)
        c.rot(f"{side}LowerArm", lambda p: [-25, 0, 0], 3)
    relaxed_hands(c, 30)
    return c


def kneel():
    c = Clip(1.6)
    c.pos("Hips", lambda p: [0, -0.42, 0.05], 3)
    c.rot("Spine", lambda p: [18 + 2 * S(p, 2), 0, 0])
    c.rot("Chest", lambda p: [10, -6, 0], 3)
    c.rot("Head", lambda p: [22, 0, 0], 3)
    c.rot("LeftUpperLeg", lambda p: [-95, 0, 0], 3)
    c.rot("LeftLowerLeg", lambda p: [95, 0, 0], 3)
    c.rot("LeftFoot", lambda p: [0, 0, 0], 3)
    # The right knee rests on the floor, the shin lies back along it, the toes dig in.
    c.rot("RightUpperLeg", lambda p: [2, 0, 0], 3)
    c.rot("RightLowerLeg", lambda p: [92, 0, 0], 3)
    c.rot("RightFoot", lambda p: [-8, 0, 0], 3)
    # The right hand turns the wrench in ratchet strokes; the left steadies on the knee.
    c.rot("RightUpperArm", lambda p: [-55 + 8 * S(p, 2), 18 * S(p, 2, 0.25), 10])
    c.rot("RightLowerArm", lambda p: [-55 + 10 * S(p, 2), 0, 0])
    c.rot("RightHand", lambda p: [0, 25 * S(p, 2), 0])
    c.rot("LeftUpperArm", lambda p: [-55, 0, -12], 3)
    c.rot("LeftLowerArm", lambda p: [-35, 0, 0], 3)
    c.fingers("Right", 80, thumb=50)
    c.fingers("Left", 30)
    return c


def reach():
    c = Clip(2.0)
    c.rot("Spine", lambda p: [28 + 3 * S(p), 0, 0])
    c.rot("Chest", lambda p: [16, 4 * S(p), 0])
    c.rot("Head", lambda p: [-8, 0, 0], 3)
    for side, x in SIDES:
        ph = 0 if side == "Left" else 0.5
        c.rot(f"{side}UpperArm", lambda p, ph=ph, x=x: [-62 + 6 * S(p, 1, ph), 0, x * 4])
        c.rot(f"{side}LowerArm", lambda p, ph=ph: [-28 - 8 * S(p, 1, ph), 0, 0])
        c.rot(f"{side}UpperLeg", lambda p: [-8, 0, 0], 3)
        c.rot(f"{side}LowerLeg", lambda p: [10, 0, 0], 3)
        c.fingers(side, 45)
    return c


def pour():
    c = Clip(3.0)
    c.rot("Spine", lambda p: [10, 0, 0], 3)
    c.rot("Head", lambda p: [18, 0, 0], 3)
    c.rot("RightUpperArm", lambda p: [-70, 0, 12], 3)
    c.rot("RightLowerArm", lambda p: [-55, 0, 0], 3)
    c.rot("RightHand", lambda p: [0, 0, -45 * max(0.0, math.sin(math.pi * p)) ** 0.5], 13)
    c.rot("LeftUpperArm", lambda p: [-45, 0, -8], 3)
    c.rot("LeftLowerArm", lambda p: [-70, 0, 0], 3)
    c.fingers("Right", 75, thumb=45)
    c.fingers("Left", 40)
    return c


def pull():
    c = Clip(1.4)
    c.rot("Spine", lambda p: [-6 - 6 * S(p), 0, 0])
    c.rot("Head", lambda p: [8, 0, 0], 3)
    for side, x in SIDES:
        c.rot(f"{side}UpperArm", lambda p, x=x: [-62 + 12 * S(p), 0, x * 8])
        c.rot(f"{side}LowerArm", lambda p: [-35 - 30 * (0.5 + 0.5 * S(p)), 0, 0])
        c.fingers(side, 80, thumb=55)
    c.rot("LeftUpperLeg", lambda p: [-18, 0, 0], 3)
    c.rot("LeftLowerLeg", lambda p: [12 + 6 * S(p), 0, 0])
    c.rot("RightUpperLeg", lambda p: [12, 0, 0], 3)
    c.rot("RightLowerLeg", lambda p: [6, 0, 0], 3)
    return c


def push_button():
    c = Clip(1.8)
    press = lambda p: max(0.0, math.sin(2 * math.pi * p)) ** 2
    c.rot("Spine", lambda p: [6 + 4 * press(p), 0, 0], 13)
    c.rot("Head", lambda p: [10, 0, 0], 3)
    c.rot("RightUpperArm", lambda p: [-55 - 25 * press(p), 0, 6], 13)
    c.rot("RightLowerArm", lambda p: [-60 + 50 * press(p), 0, 0], 13)
    c.rot("LeftUpperArm", lambda p: [2, 0, -6], 3)
    c.rot("LeftLowerArm", lambda p: [-12, 0, 0], 3)
    c.fingers("Right", 85, thumb=50, index=5)
    c.fingers("Left", 20)
    c.event(0.45, "OnButtonPressed")
    return c


def talk():
    c = Clip(2.8)
    c.rot("Head", lambda p: [4 * S(p, 3), 10 * S(p, 1), 3 * S(p, 2)], 17)
    c.rot("Chest", lambda p: [2 * S(p, 2), 4 * S(p, 1), 0], 9)
    c.rot("RightUpperArm", lambda p: [-25 + 10 * S(p, 2), 0, 10 + 6 * S(p, 1)], 13)
    c.rot("RightLowerArm", lambda p: [-70 + 18 * S(p, 2, 0.2), 0, 0], 13)
    c.rot("RightHand", lambda p: [0, 30 * S(p, 2), 0], 13)
    c.rot("LeftUpperArm", lambda p: [-15 + 8 * S(p, 1, 0.5), 0, -8], 9)
    c.rot("LeftLowerArm", lambda p: [-55 + 15 * S(p, 2, 0.6), 0, 0], 9)
    relaxed_hands(c, 12)
    return c


def point():
    c = Clip(2.0)
    c.rot("Chest", lambda p: [0, 10, 0], 3)
    c.rot("Head", lambda p: [-4, 18 + 2 * S(p), 0])
    c.rot("RightUpperArm", lambda p: [-88 + 3 * S(p), 0, 22], 9)
    c.rot("RightLowerArm", lambda p: [-6, 0, 0], 3)
    c.rot("LeftUpperArm", lambda p: [0, 0, -6], 3)
    c.rot("LeftLowerArm", lambda p: [-15, 0, 0], 3)
    c.fingers("Right", 85, thumb=60, index=0)
    c.fingers("Left", 20)
    return c


def wave():
    c = Clip(1.2)
    c.rot("Head", lambda p: [-3, 6, 4 * S(p)], 9)
    c.rot("RightUpperArm", lambda p: [-20, 0, 135], 3)
    c.rot("RightLowerArm", lambda p: [0, 0, 30 * S(p, 2)], 13)
    c.rot("RightHand", lambda p: [0, 0, 10 * S(p, 2, 0.1)], 13)
    c.rot("LeftUpperArm", lambda p: [0, 0, -6], 3)
    c.rot("LeftLowerArm", lambda p: [-15, 0, 0], 3)
    c.fingers("Right", 0, thumb=0)
    c.fingers("Left", 20)
    return c


def sit():
    c = Clip(3.0)
    c.pos("Hips", lambda p: [0, -0.43, -0.08], 3)
    c.rot("Spine", lambda p: [-10, 0, 0], 3)
    c.rot("Head", lambda p: [8, 6 * S(p), 0])
    for side, x in SIDES:
        ph = 0 if side == "Left" else 0.5
        c.rot(f"{side}UpperLeg", lambda p: [-88, 0, 0], 3)
        c.rot(f"{side}LowerLeg", lambda p: [80, 0, 0], 3)
        c.rot(f"{side}Foot", lambda p: [-6, 0, 0], 3)
        # Hands on the wheel, turning it a little.
        c.rot(f"{side}UpperArm", lambda p, x=x, ph=ph: [-52 + 3 * S(p, 1, ph), 0, x * 14])
        c.rot(f"{side}LowerArm", lambda p, ph=ph: [-42 + 4 * S(p, 1, ph), 0, 0])
        c.fingers(side, 75, thumb=40)
    return c


def breathe():
    c = Clip(3.2)
    c.rot("Chest", lambda p: [-1.5 * S(p), 0, 0])
    c.rot("Neck", lambda p: [1.0 * S(p), 0, 0])
    c.rot("LeftShoulder", lambda p: [0, 0, 1.5 * S(p)])
    c.rot("RightShoulder", lambda p: [0, 0, -1.5 * S(p)])
    return c


def avatar():
    """The bone paths CharacterModel builds, for scenes that name the avatar as an asset."""
    parents = {"Spine": "Hips", "Chest": "Spine", "Neck": "Chest", "Head": "Neck",
               "Jaw": "Head", "LeftEye": "Head", "RightEye": "Head"}
    for side, _ in SIDES:
        parents.update({f"{side}Shoulder": "Chest", f"{side}UpperArm": f"{side}Shoulder",
                        f"{side}LowerArm": f"{side}UpperArm", f"{side}Hand": f"{side}LowerArm",
                        f"{side}UpperLeg": "Hips", f"{side}LowerLeg": f"{side}UpperLeg",
                        f"{side}Foot": f"{side}LowerLeg", f"{side}Toes": f"{side}Foot"})
        for f in ("Thumb",) + FINGERS:
            parent = f"{side}Hand"
            for j in ("Proximal", "Intermediate", "Distal"):
                parents[f"{side}{f}{j}"] = parent
                parent = f"{side}{f}{j}"

    def path(bone):
        return "Armature/Hips" if bone == "Hips" else path(parents[bone]) + "/" + bone

    bones = {b: path(b) for b in ["Hips"] + list(parents)}
    folder = os.path.join(OUT, "..", "avatars")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Humanoid.json"), "w") as f:
        json.dump({"bones": bones}, f, indent=1)
        f.write("\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    avatar()
    idle().write("Idle")
    gait(1.0, 1.4, 24, 45, 16, 14, 2, 0.018).write("Walk")
    gait(0.66, 2.4, 42, 95, 38, 75, 10, 0.04).write("Run")
    turn(1).write("TurnLeft")
    turn(-1).write("TurnRight")
    air(-35, -35, 60, -150, 25, 5).write("JumpUp")
    air(-15, -5, 20, -40, 70, -4).write("Fall")
    air(-60, 20, 50, -60, 20, 12).write("JumpForward")
    air(-40, -10, 35, -30, 55, 6).write("FallForward")
    kneel().write("Kneel")
    reach().write("Reach")
    pour().write("Pour")
    pull().write("Pull")
    push_button().write("PushButton")
    talk().write("Talk")
    point().write("Point")
    wave().write("Wave")
    sit().write("SitInCar")
    breathe().write("Breathe")


if __name__ == "__main__":
    main()
