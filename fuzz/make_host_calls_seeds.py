#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_host_calls into fuzz/corpus/host_calls/.

Each seed is a short, meaningful session (the snow scene running, an author at work in the
Designer and the File Selector, the warning window, hostile property values, calls made from
inside the host's events) for the fuzzer to vary. The opcodes and table positions below follow
fuzz_host_calls.cpp; run `SPARKWELL_FUZZ_TRACE=1 build-fuzz/fuzz/fuzz_host_calls SEED` to see
what a seed does.
"""
import pathlib

# Opcodes.
INIT, START, TICK, PRERENDER, UPDATE_FRAME, UPDATE_FRAME_INTERNAL, RESIZE = range(7)
CLEAR, STOP, PAUSE, RESUME, HIDE, SHOW, OPEN_DESIGNER, LOAD_PICTURES, TERMINATE, RELAY = range(7, 17)
SET_PROPERTY = 17
ADVANCE_SMALL, ADVANCE = 20, 21
AT_YIELD, AT_EVENT = 22, 23
TYPE, PICK, PRESS = 24, 25, 26
DIALOG_ANSWER, CHOOSE, REMOVE, TYPE_PATH, SELECTOR_BUTTON, WARNING_BUTTON = range(28, 34)
INIT_EVERY, STATE_JSON = 34, 35

# Table positions: each kind's own values come first, then the shared hostile values.
ANY_OWN, WIDTH_OWN, HEIGHT_OWN, PLACE_OWN, DELAY_OWN, OPTION_OWN, AMOUNT_OWN = 16, 10, 10, 13, 7, 18, 11
CONTEXT_OWN, PICTURE_OWN = 19, 24
NULL, EMPTY, EMPTY_TEXT, NAN, INF, MINUS_INF, BIG, MINUS_BIG = range(8)
HEX_FFFF, OCT_777 = 11, 12
LONG_TEXT = 17

PICTURE = {"snowflake": 0, "snowflake_mask": 1, "spark": 2, "spark_mask": 3, "star": 4, "star_mask": 5,
           "scene": 6, "missing": 8, "folder": 9, "nul": 14, "one_pixel": 16, "bigger_than_scene": 18}
CONTEXT = {"host": 0, "screen": 1, "background": 2}
AMOUNT = {"5": 3, "17": 4, "10000": 8, "32767": 10}
PROPERTY = {"ParticleAmount": 0, "Width": 1, "Height": 2, "XPos": 3, "EmitterXPos": 5, "PreRenderCyclesAmount": 14,
            "MovementDelay": 25, "MovementOption": 27, "RenderingMethode": 29, "ParticleFile1": 30,
            "MaskingFile1": 34, "HDCChange": 38, "TwinkelIntensity": 39}
FIELD = {"txtW": 0, "txtH": 1, "txtPAmount": 10, "txtRefreshRate": 24, "txtRenderCycle": 25, "txtPreRenderCycle": 26}
BUTTON = {"Apply": 0, "MakeSL": 1, "Start": 2, "Stop": 3, "Pause": 4, "Resume": 5, "Clear": 6, "ClearLog": 7,
          "SelectFile": 8, "Exit": 9, "CloseBox": 10}
LIST = {"LinGrav": 0, "Opt1": 1, "AfterRender": 2, "RenderMethode": 3}


def hostile(n, own):
    return own + n


SEEDS = {
    "snow_runs": [INIT, 0, START, ADVANCE, 20, TICK, STOP, ADVANCE_SMALL, 10, STATE_JSON],
    "designer_session": [
        INIT, 0, START, OPEN_DESIGNER, ADVANCE_SMALL, 12,
        TYPE, FIELD["txtPAmount"], AMOUNT["5"],
        PICK, LIST["Opt1"], 10,
        PICK, LIST["RenderMethode"], 1,
        PRESS, BUTTON["Apply"], ADVANCE, 10,
        TYPE, FIELD["txtW"], 4, TYPE, FIELD["txtH"], 4,
        PRESS, BUTTON["Apply"], ADVANCE_SMALL, 15,
        PRESS, BUTTON["Pause"], ADVANCE_SMALL, 15, PRESS, BUTTON["Resume"], ADVANCE_SMALL, 15,
        PRESS, BUTTON["MakeSL"], PRESS, BUTTON["ClearLog"], PRESS, BUTTON["Clear"], ADVANCE_SMALL, 15,
        PRESS, BUTTON["SelectFile"],
        DIALOG_ANSWER, 1, PICTURE["spark"], CHOOSE, 0,
        DIALOG_ANSWER, 1, PICTURE["spark_mask"], CHOOSE, 4,
        DIALOG_ANSWER, 1, PICTURE["missing"], CHOOSE, 9,
        DIALOG_ANSWER, 0, CHOOSE, 13,
        REMOVE, 0, REMOVE, 4, REMOVE, 5, TYPE_PATH, 2, PICTURE["star"], TYPE_PATH, 5, PICTURE["one_pixel"],
        SELECTOR_BUTTON, 0, ADVANCE, 5, SELECTOR_BUTTON, 1,
        PRESS, BUTTON["Stop"], ADVANCE_SMALL, 15, PRESS, BUTTON["Exit"], STATE_JSON,
    ],
    "warning_window": [
        OPEN_DESIGNER, WARNING_BUTTON, 0, OPEN_DESIGNER, WARNING_BUTTON, 2, OPEN_DESIGNER, WARNING_BUTTON, 1,
        INIT, 0, OPEN_DESIGNER, PRESS, BUTTON["CloseBox"], OPEN_DESIGNER, PRESS, BUTTON["SelectFile"],
        SELECTOR_BUTTON, 2, TERMINATE,
    ],
    "hostile_properties": [
        INIT, 2, 2, hostile(BIG, WIDTH_OWN), 8, AMOUNT["17"], START, ADVANCE_SMALL, 5,
        INIT, 0, START,
        SET_PROPERTY, PROPERTY["Width"], hostile(BIG, WIDTH_OWN),
        SET_PROPERTY, PROPERTY["HDCChange"], CONTEXT["screen"],
        SET_PROPERTY, PROPERTY["MovementDelay"], 0,
        SET_PROPERTY, PROPERTY["ParticleAmount"], AMOUNT["32767"],
        SET_PROPERTY, PROPERTY["MovementOption"], 14,
        SET_PROPERTY, PROPERTY["RenderingMethode"], hostile(HEX_FFFF, ANY_OWN),
        SET_PROPERTY, PROPERTY["ParticleFile1"], PICTURE["folder"],
        SET_PROPERTY, PROPERTY["MaskingFile1"], PICTURE["bigger_than_scene"],
        SET_PROPERTY, PROPERTY["TwinkelIntensity"], hostile(NULL, ANY_OWN),
        START, ADVANCE, 2,
        UPDATE_FRAME, CONTEXT["host"],
        RESIZE, hostile(NAN, WIDTH_OWN), 4, 0, 0,
        UPDATE_FRAME_INTERNAL, 9, 9, 11, 12,
        ADVANCE, 3, HIDE, SHOW, CLEAR, PAUSE, RESUME, LOAD_PICTURES, RELAY, TERMINATE, START, ADVANCE, 2,
    ],
    "calls_inside_events": [
        INIT, 0, START,
        AT_EVENT, SET_PROPERTY, PROPERTY["ParticleAmount"], 1,
        AT_EVENT, AT_YIELD, UPDATE_FRAME_INTERNAL, 5, 5, 0, 0,
        AT_EVENT, TICK,
        AT_EVENT, TERMINATE,
        ADVANCE, 30,
        AT_YIELD, STOP, TICK, PRERENDER, ADVANCE_SMALL, 3,
    ],
    "calls_inside_message_boxes": [
        INIT, 0, START, OPEN_DESIGNER, TYPE, 11, ANY_OWN + 31,
        AT_EVENT, TERMINATE, PRESS, BUTTON["Apply"],
        OPEN_DESIGNER, PRESS, BUTTON["SelectFile"], DIALOG_ANSWER, 1, PICTURE["missing"],
        AT_EVENT, RELAY, AT_EVENT, PRESS, BUTTON["Exit"], CHOOSE, 1, ADVANCE, 4,
    ],
    "prerender_and_series": [
        INIT, 4, 15, 1, 32, 3, 33, 6, 34, 1, START, ADVANCE, 40,
        SET_PROPERTY, PROPERTY["PreRenderCyclesAmount"], 3, START, ADVANCE, 10,
    ],
    "every_argument": [INIT_EVERY] + [(n * 7 + 3) % 40 for n in range(41)] + [START, ADVANCE, 8, OPEN_DESIGNER],
}


def main():
    folder = pathlib.Path(__file__).resolve().parent / "corpus" / "host_calls"
    folder.mkdir(parents=True, exist_ok=True)
    for name, ops in SEEDS.items():
        (folder / name).write_bytes(bytes(b % 256 for b in ops))


if __name__ == "__main__":
    main()
