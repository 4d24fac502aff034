#!/usr/bin/env python3
"""Writes resources/default_bank.xml, the factory preset bank, from the table below.

Run it after changing a preset and commit the generated file with the change:

    python3 tools/factory-bank/make_factory_bank.py

Every preset starts from the values a reset to defaults gives and changes only what
makes it sound like its name. Fractions are written as text ("3/4", "1/17", "min") and
turned into the parameters' indices here, so a fraction the tables do not offer fails
loudly instead of landing on a wrong index.

What a slot stores follows the history of the bank: the older slots were saved before
some parameters existed and lack them, and loading such a slot keeps the current values
of what it lacks. Only the two newest slots (48, 49) carry the relative fade and swell
settings; loading any other slot migrates its fixed fade and swell times instead.
"""

import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUTPUT = ROOT / "resources" / "default_bank.xml"

# --------------------------------------------------------------------------------------
# The value tables of the engine.

NUMERATORS = [1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 15, 16, 17]
DENOMINATORS = [1, 2, 3, 4, 8, 12, 16, 27, 32, 48, 64, 7, 11, 13, 17]
GLIDE_FRACTIONS = ["1/128", "1/64", "1/32", "1/16", "1/8", "1/4", "1/3", "1/2", "2/3", "3/4",
                   "1", "5/4", "3/2", "7/4", "2", "9/4", "5/2", "11/4", "3", "13/4", "7/2",
                   "15/4", "4"]
ENVELOPE_FRACTIONS = ["min", "1/64", "1/32", "1/16", "1/8", "1/4", "1/3", "1/2", "2/3", "3/4",
                      "1/1", "5/4", "3/2", "5/3", "7/4", "2/1", "9/4", "5/2"]
ONSET_SOURCES = {"main": 0, "sc": 1, "midi": 2}

# What a reset to defaults gives every parameter (bypass is never stored in a slot).
RESET = {
    "inGainA": 1, "inGainB": 1, "scGainA": 1, "scGainB": 1,
    "dryGainA": 0.7079, "dryGainB": 0.7079, "wetGainA": 0.7079, "wetGainB": 0.7079,
    "feedbackA": 0.33, "feedbackB": 0.33, "xFeedbackA": 0, "xFeedbackB": 0,
    "xFadeMs": 100, "minDelA": 25, "minDelB": 25, "maxDelayMs": 5000,
    "sensitivityA": 10, "sensitivityB": 10,
    "numeratorIndex": 0, "denominatorIndex": 0, "numeratorIndexB": 0, "denominatorIndexB": 0,
    "fracLink": 1, "scGainLink": 1, "scFilterLink": 1, "sensitivityLink": 1,
    "inGainLink": 1, "dryGainLink": 1, "wetGainLink": 1,
    "onsetSource": 0,
    "fadeMsA": 6.25, "fadeMsB": 6.25, "swellMsA": 6.25, "swellMsB": 6.25,
    "fadeCurveA": 0, "fadeCurveB": 0, "swellCurveA": 0, "swellCurveB": 0,
    "sendMode": 0, "fafoMode": 0, "scMon": 0, "holdMode": 0, "linkAll": 0,
    "lockDelay": 0, "lockAudio": 0,
    "scHpA": 20, "scLpA": 20000, "scHpB": 20, "scLpB": 20000,
    "outFiltHpA": 20, "outFiltHpB": 20, "outFiltHpQA": 0.707, "outFiltHpQB": 0.707,
    "outFiltMidFreqA": 632, "outFiltMidFreqB": 632, "outFiltMidGainA": 0, "outFiltMidGainB": 0,
    "outFiltMidQA": 0.7, "outFiltMidQB": 0.7, "outFiltLpA": 20000, "outFiltLpB": 20000,
    "outFiltLpQA": 0.707, "outFiltLpQB": 0.707,
    "outFiltRouteA": 0, "outFiltRouteB": 0, "outFiltDeltaA": 0, "outFiltDeltaB": 0,
    "outFiltEqModeXA": 0, "outFiltEqModeXB": 0,
    "outFiltBassTiltFreqA": 316, "outFiltBassTiltFreqB": 316,
    "outFiltBassTiltGainA": 0, "outFiltBassTiltGainB": 0,
    "outFiltTrebTiltFreqA": 1264, "outFiltTrebTiltFreqB": 1264,
    "outFiltTrebTiltGainA": 0, "outFiltTrebTiltGainB": 0,
    "outFiltChainOrderA": 3, "outFiltChainOrderB": 3,
    "panA": -1, "panB": 1,
    "slewSpeedA": 0, "slewSpeedB": 0, "throwDistA": 0, "throwDistB": 0,
    "slewOnA": 0, "slewOnB": 0, "throwOnA": 0, "throwOnB": 0,
    "slewBeforeA": 1, "slewBeforeB": 1, "slewAfterA": 0, "slewAfterB": 0,
    "slewRelativeA": 1, "slewRelativeB": 1,
    "slewFractionA": 0, "slewFractionB": 0, "throwFractionA": 0, "throwFractionB": 0,
    "fadeRelativeA": 1, "fadeRelativeB": 1,
    "fadeFractionA": 0, "fadeFractionB": 0, "swellFractionA": 0, "swellFractionB": 0,
    "msMode": 0,
}

# Parameters added late in the plug-in's life, stored after the others.
LATER_ADDITIONS = [
    "outFiltEqModeXA", "outFiltEqModeXB",
    "outFiltBassTiltFreqA", "outFiltBassTiltFreqB", "outFiltBassTiltGainA", "outFiltBassTiltGainB",
    "outFiltTrebTiltFreqA", "outFiltTrebTiltFreqB", "outFiltTrebTiltGainA", "outFiltTrebTiltGainB",
    "slewRelativeA", "slewRelativeB", "slewFractionA", "slewFractionB",
    "throwFractionA", "throwFractionB",
    "fadeRelativeA", "fadeRelativeB", "fadeFractionA", "fadeFractionB",
    "swellFractionA", "swellFractionB",
]

# Groups of parameters that older slots do not store.
RELATIVE_ENVELOPE = ["fadeRelativeA", "fadeRelativeB", "fadeFractionA", "fadeFractionB",
                     "swellFractionA", "swellFractionB"]
LINKS = ["scGainLink", "scFilterLink", "sensitivityLink", "inGainLink", "dryGainLink",
         "wetGainLink", "linkAll"]
TILT_VALUES = ["outFiltBassTiltFreqA", "outFiltBassTiltFreqB", "outFiltBassTiltGainA",
               "outFiltBassTiltGainB", "outFiltTrebTiltFreqA", "outFiltTrebTiltFreqB",
               "outFiltTrebTiltGainA", "outFiltTrebTiltGainB"]
CHAIN_ORDER = ["outFiltChainOrderA", "outFiltChainOrderB"]
OUTPUT_FILTER = ["outFiltHpA", "outFiltHpB", "outFiltHpQA", "outFiltHpQB",
                 "outFiltMidFreqA", "outFiltMidFreqB", "outFiltMidGainA", "outFiltMidGainB",
                 "outFiltMidQA", "outFiltMidQB", "outFiltLpA", "outFiltLpB",
                 "outFiltLpQA", "outFiltLpQB"]

# How each generation of slots was saved: the groups it lacks, and the groups it holds
# as bare identifiers without a value (those load at their layout defaults).
ERAS = {
    # The first "Sane" slots: no output filter (Sane mode runs without it).
    "sane": {"lacks": RELATIVE_ENVELOPE + LINKS + TILT_VALUES + CHAIN_ORDER + OUTPUT_FILTER,
             "bare": []},
    "early": {"lacks": RELATIVE_ENVELOPE + LINKS + TILT_VALUES + CHAIN_ORDER, "bare": []},
    "middle": {"lacks": RELATIVE_ENVELOPE + TILT_VALUES, "bare": CHAIN_ORDER},
    "late": {"lacks": RELATIVE_ENVELOPE, "bare": []},
    "latest": {"lacks": [], "bare": []},
}

# --------------------------------------------------------------------------------------
# Shorthands for the table.


def both(name, a, b=None):
    """Channel A and B of a parameter pair, e.g. both("feedback", 0.5, 0.4)."""
    return {name + "A": a, name + "B": a if b is None else b}


def fractions(a, b=None):
    """The delay fractions of channels A and B as text, e.g. fractions("2/3", "1/3")."""
    b = a if b is None else b
    result = {}
    for (num_id, den_id), text in ((("numeratorIndex", "denominatorIndex"), a),
                                   (("numeratorIndexB", "denominatorIndexB"), b)):
        num, den = (int(part) for part in text.split("/"))
        result[num_id] = NUMERATORS.index(num)
        result[den_id] = DENOMINATORS.index(den)
    result["fracLink"] = 1 if a == b else 0
    return result


def glide(slew, throw=None, after=False, channels="AB"):
    """Inertia (and Momentum when `throw` is given) as fractions of the delay."""
    result = {}
    for ch in channels:
        result["slewOn" + ch] = 1
        result["slewRelative" + ch] = 1
        result["slewFraction" + ch] = GLIDE_FRACTIONS.index(slew)
        if throw is not None:
            result["throwOn" + ch] = 1
            result["throwFraction" + ch] = GLIDE_FRACTIONS.index(throw)
        if after:
            result["slewBefore" + ch] = 0
            result["slewAfter" + ch] = 1
    return result


def glide_ms(slew_ms, throw_ms=None):
    """Inertia (and Momentum) as fixed times in milliseconds."""
    result = {}
    for ch in "AB":
        result["slewOn" + ch] = 1
        result["slewRelative" + ch] = 0
        result["slewSpeed" + ch] = slew_ms
        if throw_ms is not None:
            result["throwOn" + ch] = 1
            result["throwDist" + ch] = throw_ms
    return result


def envelope(fade, swell, fade_curve=0, swell_curve=0):
    """Fixed fade and swell times (ms) and curves of both channels."""
    return {**both("fadeMs", fade), **both("swellMs", swell),
            **both("fadeCurve", fade_curve), **both("swellCurve", swell_curve)}


def relative_envelope(fade, swell, swell_curve=0):
    """Fade and swell as fractions of the delay."""
    return {**both("fadeRelative", 1),
            **both("fadeFraction", ENVELOPE_FRACTIONS.index(fade)),
            **both("swellFraction", ENVELOPE_FRACTIONS.index(swell)),
            **both("swellCurve", swell_curve)}


def out_filter(hp=20, lp=20000, bell=None, hp_q=0.707, lp_q=0.707, route=False, channels="AB"):
    """The output filter (FAFO mode) of the given channels; bell = (Hz, dB, Q)."""
    result = {}
    for ch in channels:
        result["outFiltHp" + ch] = hp
        result["outFiltHpQ" + ch] = hp_q
        result["outFiltLp" + ch] = lp
        result["outFiltLpQ" + ch] = lp_q
        if bell is not None:
            result["outFiltMidFreq" + ch], result["outFiltMidGain" + ch], result["outFiltMidQ" + ch] = bell
        if route:
            result["outFiltRoute" + ch] = 1
    return result


def tilt(channel, bass=None, treble=None):
    """Mode X of one channel's output filter; bass and treble = (Hz, dB)."""
    result = {"outFiltEqModeX" + channel: 1}
    if bass is not None:
        result["outFiltBassTiltFreq" + channel], result["outFiltBassTiltGain" + channel] = bass
    if treble is not None:
        result["outFiltTrebTiltFreq" + channel], result["outFiltTrebTiltGain" + channel] = treble
    return result


def sidechain(hp, lp):
    return {"onsetSource": ONSET_SOURCES["sc"], "scHpA": hp, "scHpB": hp, "scLpA": lp, "scLpB": lp}


FAFO = {"fafoMode": 1}
HOLD = {"holdMode": 1}


def pans(spread):
    return {"panA": -spread, "panB": spread}


# --------------------------------------------------------------------------------------
# The presets: index, name, generation, values that differ from a reset.

PRESETS = [
    (1, "Sane: Triplets", "sane",
     {**fractions("2/3", "1/3"), **both("feedback", 0.35, 0.3), **both("xFeedback", 0.1), **pans(0.6)}),
    (2, "Sane: Dotted Feel", "sane",
     {**fractions("3/4", "3/8"), **both("feedback", 0.4, 0.35), **pans(0.7)}),
    (3, "Sane: Living Slapback", "sane",
     {**fractions("1/2", "2/3"), **both("minDel", 60), "maxDelayMs": 251,
      **both("feedback", 0.12, 0.1), **glide("1/4"), **pans(0.3)}),
    (4, "FAFO: simple polymeter (SC)", "early",
     {**FAFO, **sidechain(40, 8000), **fractions("3/4", "2/3"), **both("feedback", 0.55),
      **out_filter(hp=120, lp=9000), **pans(0.8)}),
    (5, "FAFO: run away!", "early",
     {**FAFO, **fractions("3/2", "4/3"), "maxDelayMs": 3000, **both("feedback", 0.97, 0.95),
      **both("xFeedback", 0.45), **glide("1/8", throw="1/4"), **envelope(20, 40),
      **out_filter(lp=7000, bell=(1800, 4, 1.2), route=True), **pans(0.5)}),
    (6, "FAFO Quorle steps away. hit lock once when you have something you like", "early",
     {**FAFO, **fractions("7/8", "9/16"), **both("feedback", 0.6), **both("xFeedback", 0.2),
      **envelope(40, 80, swell_curve=0.3), **out_filter(hp=150, lp=6000), **pans(0.9)}),
    (7, "FAFO: Chimey Natural Doubler", "early",
     {**FAFO, **fractions("1/32", "1/27"), **both("minDel", 8, 11), "maxDelayMs": 251,
      **both("feedback", 0.08), **glide("1/16"), **envelope(6.25, 12),
      **out_filter(hp=300, lp=16000, bell=(6500, 3.5, 0.9)), **pans(1)}),
    (8, "FAFO: unreliable chorus always on time", "early",
     {**FAFO, **fractions("1/48", "1/64"), **both("minDel", 7, 9), "maxDelayMs": 251,
      **both("feedback", 0.1), **both("xFeedback", 0.05), **glide("1/2", throw="1"),
      **out_filter(hp=80, lp=12000), **pans(0.4)}),
    (9, "fafo; drum subber", "early",
     {**FAFO, **HOLD, **fractions("1/2", "1/1"), **both("feedback", 0.45, 0.4),
      **out_filter(hp=28, lp=140, lp_q=1.2, bell=(60, 6, 1)), **pans(0.15)}),
    (10, "FAFO drum smaq", "early",
     {**FAFO, **HOLD, **fractions("1/4", "3/16"), **both("feedback", 0.3), **both("sensitivity", 12),
      **out_filter(hp=250, lp=14000, bell=(3200, 7, 1.6)), **pans(0.7)}),
    (11, "FAFO: Ghost Note Drums", "early",
     {**FAFO, **fractions("3/8", "5/16"), **both("feedback", 0.15, 0.12), **both("sensitivity", 13),
      **out_filter(hp=180, lp=5000, bell=(900, -3, 0.8)), **pans(0.5)}),
    (12, "FAFO: swiper 1", "early",
     {**FAFO, **fractions("1/2", "3/4"), **both("feedback", 0.5), **glide("1"),
      **out_filter(bell=(2200, 5, 2)), **pans(1)}),
    (13, "FAFO: swiper 2", "early",
     {**FAFO, **fractions("2/3", "1/3"), **both("feedback", 0.55), **glide("3/2", throw="1/2", after=True),
      **out_filter(lp=8000), **pans(0.8)}),
    (14, "FAFO Drum play the small fractions", "early",
     {**FAFO, **fractions("1/8", "1/12"), **both("minDel", 20), "maxDelayMs": 2000,
      **both("feedback", 0.5, 0.45), **out_filter(hp=100, lp=11000), **pans(0.6)}),
    (15, "FAFO Comb your drums", "early",
     {**FAFO, **fractions("1/64", "1/48"), **both("minDel", 0.5), "maxDelayMs": 251,
      **both("feedback", 0.82, 0.8), **both("xFeedback", 0.1), **out_filter(lp=9000), **pans(0.25)}),
    (16, "FAFO: Drums: knock it back", "early",
     {**FAFO, **fractions("1/2", "3/4"), **both("feedback", 0.35), **envelope(6.25, 30, swell_curve=0.5),
      **out_filter(hp=90, lp=2400, lp_q=0.9, bell=(1200, -4, 0.7)), **pans(0.9)}),
    (17, "FAFO busy Drummer", "early",
     {**FAFO, **fractions("1/3", "1/4"), **both("feedback", 0.72, 0.7), **both("xFeedback", 0.3),
      **both("sensitivity", 14), **out_filter(hp=160, lp=9000), **pans(1)}),
    (18, "Primes: Lead drums", "early",
     {**FAFO, **fractions("5/7", "7/11"), **both("feedback", 0.45),
      **out_filter(hp=120, lp=15000, bell=(4000, 3, 0.7)), **pans(0.7)}),
    (19, "Prime: singing room", "early",
     {**FAFO, **fractions("1/13", "1/17"), **both("minDel", 4, 5), "maxDelayMs": 400,
      **both("feedback", 0.88, 0.86), **both("xFeedback", 0.35), **envelope(12, 25),
      **out_filter(hp=140, lp=5200, route=True), **pans(0.6)}),
    (20, "Prime: Bright Moving Verb", "early",
     {**FAFO, **fractions("1/11", "2/13"), **both("minDel", 10, 12), "maxDelayMs": 600,
      **both("feedback", 0.84, 0.82), **both("xFeedback", 0.45), **glide("1/4"),
      **out_filter(hp=450, lp=18000, bell=(6500, 4, 0.8), route=True), **pans(1)}),
    (21, "Prime: Ting Mod", "early",
     {**FAFO, **fractions("1/17", "1/13"), **both("minDel", 1.5, 2), "maxDelayMs": 251,
      **both("feedback", 0.65), **glide("1/8", throw="2"),
      **out_filter(hp=800, bell=(5000, 6, 3)), **pans(0.5)}),
    (22, "SC the drums put a pad on main.", "middle",
     {**sidechain(60, 6000), **fractions("1/1", "1/2"), **both("feedback", 0.7), **both("sensitivity", 11),
      **envelope(120, 250), **pans(0.8)}),
    (23, "MIDI notes set delay. try on drums or anything", "middle",
     {"onsetSource": ONSET_SOURCES["midi"], **fractions("1/1", "1/2"), **both("feedback", 0.5),
      **envelope(10, 20), **pans(0.7)}),
    (24, "FAFO SC Pellix's Snare", "middle",
     {**FAFO, **HOLD, **sidechain(180, 2500), **both("sensitivity", 9), **fractions("1/4", "3/8"),
      **both("feedback", 0.45), **out_filter(hp=200, bell=(1800, 4, 1.1)), **pans(0.6)}),
    (25, "FAFO: 21st century feedback sustain", "middle",
     {**FAFO, **fractions("1/1", "2/1"), "maxDelayMs": 4000, **both("feedback", 1), **both("xFeedback", 0.25),
      **envelope(200, 400, fade_curve=0.4, swell_curve=0.4),
      **out_filter(hp=90, lp=3500, route=True), **pans(0.6)}),
    (26, "FAFO:  the 1s drift", "middle",
     {**FAFO, **fractions("1/1"), **both("feedback", 0.6), **both("xFeedback", 0.15), **glide_ms(1000),
      **out_filter(lp=7000), **pans(0.8)}),
    (27, "FAFO, Don't play much on SC, then wait for it.", "middle",
     {**FAFO, **sidechain(30, 12000), **both("sensitivity", 4), **fractions("2/1", "3/1"),
      **both("minDel", 200), "maxDelayMs": 10000, **both("feedback", 0.75),
      **envelope(6.25, 500, swell_curve=-0.3), **out_filter(lp=6000), **pans(0.7)}),
    (28, "Sane: Smoov Duck", "sane",
     {**fractions("1/2", "1/1"), **both("feedback", 0.45), **envelope(180, 900, swell_curve=0.6), **pans(0.6)}),
    (29, "FAFO: Trem; SC controls anything sustained", "middle",
     {**FAFO, **HOLD, **sidechain(40, 10000), **both("sensitivity", 12), **fractions("1/4", "1/8"),
      **both("feedback", 0.9), **envelope(15, 15), **out_filter(hp=60), **pans(0.3)}),
    (30, "FAFO: SC for Fake reverse", "middle",
     {**FAFO, **sidechain(40, 12000), **fractions("1/1", "1/2"), **both("feedback", 0.35),
      **envelope(8, 900, swell_curve=0.8), **out_filter(lp=9000), **pans(0.6)}),
    (31, "FAFO how to chill", "middle",
     {**FAFO, **fractions("3/2", "2/1"), "maxDelayMs": 6000, **both("feedback", 0.55), **both("xFeedback", 0.2),
      **glide("1/2"), **envelope(60, 120), **out_filter(hp=120, lp=2200, lp_q=0.7), **pans(0.9)}),
    (32, "FAFO: Zembrox lavalampoline", "middle",
     {**FAFO, **fractions("3/4", "5/8"), **both("feedback", 0.7), **both("xFeedback", 0.35),
      **glide("2", throw="3/2"), **out_filter(lp=4500, bell=(700, 5, 0.8), route=True), **pans(1)}),
    (33, "FAFO: send it over and I'll slowly kill it", "middle",
     {**FAFO, "sendMode": 1, **fractions("1/2", "3/4"), **both("feedback", 0.93), **both("xFeedback", 0.1),
      **out_filter(hp=150, lp=1800, lp_q=0.8, route=True), **pans(0.8)}),
    (34, "FAFO: Patience. Shhh!", "middle",
     {**FAFO, **fractions("4/1", "3/1"), **both("minDel", 200), "maxDelayMs": 10000,
      **both("sensitivity", 8), **both("feedback", 0.8), **envelope(600, 1500, swell_curve=0.5),
      **out_filter(lp=3000), **pans(0.5)}),
    (35, "FAFO drum swiper 2", "middle",
     {**FAFO, **HOLD, **fractions("1/2", "1/3"), **both("feedback", 0.45), **glide("3/4"),
      **out_filter(hp=200, bell=(2500, 3, 0.7)), **pans(1)}),
    (36, "FAFO: HP to LP", "late",
     {**FAFO, **fractions("1/2", "3/4"), **both("feedback", 0.55), **both("xFeedback", 0.6),
      **out_filter(hp=1200, route=True, channels="A"), **out_filter(lp=900, route=True, channels="B"),
      **pans(0.8)}),
    (37, "FAFO: LP to HP", "late",
     {**FAFO, **fractions("3/4", "1/2"), **both("feedback", 0.55), **both("xFeedback", 0.6),
      **out_filter(lp=900, route=True, channels="A"), **out_filter(hp=1200, route=True, channels="B"),
      **pans(0.8)}),
    (38, "FAFO  LP to HP 02", "late",
     {**FAFO, **fractions("2/3", "1/3"), **both("feedback", 0.6), **both("xFeedback", 0.5),
      **tilt("A", bass=(300, 8)), **tilt("B", treble=(2000, -8)), **both("outFiltRoute", 1), **pans(0.8)}),
    (39, "FAFO Sensitive New Age Man", "late",
     {**FAFO, **both("sensitivity", 20), **fractions("1/2", "2/3"), **both("feedback", 0.4), **glide("1/16"),
      **envelope(25, 60), **out_filter(lp=8000), **pans(0.5)}),
    (40, "FAFO: trippy background: try with different sidechain in on L and R", "late",
     {**FAFO, **sidechain(200, 8000), "scGainLink": 0, "scFilterLink": 0, "sensitivityLink": 0,
      **fractions("3/4", "5/7"), **both("feedback", 0.75), **both("xFeedback", 0.3),
      **glide("1/2", throw="1/4"), **envelope(80, 200), **out_filter(hp=200, lp=5000), **pans(1)}),
    (41, "multipolymeter v1", "late",
     {**fractions("5/8", "2/3"), **both("feedback", 0.5), **both("xFeedback", 0.15), **pans(1)}),
    (42, "FAFO m/s multipolymeter v2", "late",
     {**FAFO, "msMode": 1, **fractions("3/4", "5/7"), **both("feedback", 0.5, 0.55),
      **out_filter(hp=100, lp=10000), **pans(1)}),
    (43, "FAFO: queer doubler", "late",
     {**FAFO, **fractions("1/27", "1/17"), **both("minDel", 12, 17), "maxDelayMs": 251,
      **both("feedback", 0.12), **glide("1/8"), **out_filter(hp=120, bell=(3000, 2, 0.7)), **pans(1)}),
    (44, "FAFO: m/s ambience...mix down so can't hear, then bypass. adjust", "late",
     {**FAFO, "msMode": 1, **fractions("1/8", "1/12"), **both("minDel", 30), "maxDelayMs": 800,
      **both("feedback", 0.78, 0.82), **both("xFeedback", 0.4), **envelope(40, 90),
      **out_filter(hp=180, lp=4000, route=True), **pans(1)}),
    (45, "FAFO Samish a/b less subtle mix higher.", "late",
     {**FAFO, **fractions("1/2", "8/17"), **both("feedback", 0.5), **out_filter(lp=9000), **pans(1)}),
    (46, "FAFO your guitar might like this", "late",
     {**FAFO, **fractions("3/8", "1/4"), **both("feedback", 0.45, 0.4), **glide("1/32"),
      **envelope(15, 30), **out_filter(hp=120, lp=5500, bell=(400, -2, 0.8)), **pans(0.7)}),
    (47, "FAFO but your cat wont.", "late",
     {**FAFO, **fractions("17/16", "15/16"), "maxDelayMs": 1500, **both("feedback", 0.98),
      **both("xFeedback", 0.7), **glide("1/16", throw="4"),
      **out_filter(bell=(3500, 12, 8), route=True), **pans(1)}),
    (48, "FAFO queer infinitizer (see queer doubler)", "latest",
     {**FAFO, **fractions("1/27", "1/17"), **both("minDel", 12, 17), "maxDelayMs": 251,
      **both("feedback", 1), **both("xFeedback", 0.2), **glide("1/8"), **relative_envelope("1/4", "1/2"),
      **out_filter(hp=120, lp=6000, route=True), **pans(1)}),
    (49, "FAFO: Vamoosh", "latest",
     {**FAFO, **fractions("1/1", "3/2"), **both("feedback", 0.6), **both("xFeedback", 0.3),
      **glide("1", throw="2"), **relative_envelope("1/8", "5/2", swell_curve=0.7),
      **out_filter(hp=300, lp=12000), **pans(1)}),
    (127, "TMP", "late",
     {**FAFO, **fractions("1/2"), **both("feedback", 0.4), **out_filter(hp=60, lp=14000), **pans(0.8)}),
]

# The root attributes some slots were saved with, and identifiers of parameters that an
# earlier version had and this one does not (they stay in the slot, nothing reads them).
ROOT_ATTRIBUTES = {39: {"schemaVersion": "1"}, 40: {"schemaVersion": "1"}, 127: {"schemaVersion": "2"}}
UNKNOWN_PARAMS = {127: [("outFiltHpSteepA", 0), ("outFiltHpSteepB", 0),
                        ("outFiltLpSteepA", 1), ("outFiltLpSteepB", 1)]}

# --------------------------------------------------------------------------------------


def format_value(value):
    text = f"{float(value):.6f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def escape(text):
    return (text.replace("&", "&amp;").replace("\"", "&quot;").replace("'", "&apos;")
                .replace("<", "&lt;").replace(">", "&gt;"))


def stored_order(ids):
    core = sorted(i for i in ids if i not in LATER_ADDITIONS)
    return core + [i for i in LATER_ADDITIONS if i in ids]


def slot_lines(index, name, era, overrides):
    unknown = set(overrides) - set(RESET)
    if unknown:
        sys.exit(f"slot {index}: unknown parameters {sorted(unknown)}")

    values = {**RESET, **overrides}
    lacks = set(ERAS[era]["lacks"])
    bare = set(ERAS[era]["bare"])

    for param in sorted(set(overrides) & (lacks | bare)):
        if overrides[param] != RESET[param]:
            sys.exit(f"slot {index}: sets {param}, which a '{era}' slot does not store")

    stored = stored_order([p for p in values if p not in lacks])
    attributes = "".join(f" {k}=\"{escape(v)}\"" for k, v in ROOT_ATTRIBUTES.get(index, {}).items())

    lines = [f"  <Slot index=\"{index}\" name=\"{escape(name)}\">",
             f"    <PulsotropeParams{attributes}>"]
    for param in stored:
        if param in bare:
            lines.append(f"      <PARAM id=\"{param}\"/>")
        else:
            lines.append(f"      <PARAM id=\"{param}\" value=\"{format_value(values[param])}\"/>")
    for param, value in UNKNOWN_PARAMS.get(index, []):
        lines.append(f"      <PARAM id=\"{param}\" value=\"{format_value(value)}\"/>")
    lines += ["    </PulsotropeParams>", "  </Slot>"]
    return lines


def main():
    indices = [p[0] for p in PRESETS]
    if indices != list(range(1, 50)) + [127]:
        sys.exit("the bank must hold slots 1 to 49 and 127, in order")

    lines = ["<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "", "<PresetBank>"]
    for index, name, era, overrides in PRESETS:
        lines += slot_lines(index, name, era, overrides)
    lines.append("</PresetBank>")

    OUTPUT.write_text("\n".join(lines) + "\n", encoding="utf-8")
    print(f"wrote {OUTPUT.relative_to(ROOT)} ({OUTPUT.stat().st_size} bytes, {len(PRESETS)} slots)")


if __name__ == "__main__":
    main()
