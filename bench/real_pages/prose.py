"""Ordinary English prose for the benchmark's pages, made from a small grammar.

The same seed gives the same paragraphs, so cached pages stay valid. The
sentences are plain ASCII (typesetters turn quotes and dashes into their own
glyphs) and hold capitals, digits and a little punctuation, as body text does.
"""
import random

_PLACES = ["the harbour", "the old mill", "the village square", "the north road",
           "the library", "the valley", "the market hall", "the station",
           "the riverbank", "the quarry", "the printing works", "the orchard"]
_PEOPLE = ["the baker", "a young clerk", "the schoolmaster", "my grandmother",
           "the ferryman", "a quiet engineer", "the mayor", "two visitors",
           "the printer", "an elderly judge", "the gardener", "a travelling doctor"]
_NAMES = ["Martha", "Joseph", "Quentin", "Beatrice", "Walter", "Yvonne", "Henry",
          "Olga", "Victor", "Ursula", "Kenneth", "Zachary", "Isabel", "Frederick",
          "Gwendolyn", "Xavier", "Nora", "Lionel", "Agnes", "Desmond"]
_TOWNS = ["Kingsbridge", "Oxley", "Jarrow", "Wexford", "Quimper", "Zutphen",
          "Bradford", "Galway", "Ypres", "Valencia", "Hexham", "Melrose"]
_VERBS = ["carried", "painted", "measured", "repaired", "described", "questioned",
          "followed", "bought", "wrapped", "copied", "weighed", "juggled",
          "examined", "gathered", "rebuilt", "fixed", "admired", "packed"]
_THINGS = ["a heavy box of letters", "the broken clock", "seven jars of honey",
           "a map of the coast", "the faded photographs", "an oak chest",
           "the brass lamp", "a quilt of many colours", "the wax seals",
           "a dozen fresh eggs", "the zinc bucket", "a jug of cold water",
           "the velvet curtains", "a sack of flour", "the quarterly accounts"]
_WHEN = ["before dawn", "in the late afternoon", "during the long winter",
         "after the storm", "every Sunday", "on a bright morning in May",
         "just before the harvest", "at half past nine", "in the spring of %d",
         "on the %dth of October", "for %d days", "around %d o'clock"]
_HOW = ["slowly", "with great care", "without a word", "rather quickly",
        "by lamplight", "in complete silence", "with obvious joy", "patiently",
        "twice", "almost by accident", "against all advice", "quite happily"]
_CLAUSES = ["although nobody expected it", "because the weather had turned",
            "while the others watched", "as the bells rang out",
            "since the bridge was closed", "though it cost %d shillings",
            "until the lamps were lit", "when the post arrived",
            "so that the children could see", "whereas the neighbours laughed"]
_REMARKS = ["It was, by every account, a remarkable day.",
            "Nobody could explain why.",
            "The newspapers printed %d letters about it.",
            "Even the dogs seemed puzzled.",
            "Such things happen only once in a lifetime.",
            "Her brother, however, disagreed.",
            "The records show %d visitors that week.",
            "Few people remember it now.",
            "Quite a few of them still talk about it.",
            "The price was %d pence, which seemed fair."]


def _fill(rng, phrase):
    if "%dth" in phrase:
        return phrase % rng.randint(4, 28)
    if "spring of" in phrase:
        return phrase % rng.randint(1850, 1990)
    if "%d" in phrase:
        return phrase % rng.randint(2, 97)
    return phrase


def _pick(rng, words):
    return _fill(rng, rng.choice(words))


def _capital(s):
    return s[0].upper() + s[1:]


def _sentence(rng):
    form = rng.randrange(6)
    if form == 0:
        s = "%s %s %s %s %s" % (_pick(rng, _PEOPLE), _pick(rng, _VERBS), _pick(rng, _THINGS),
                                _pick(rng, _HOW), _pick(rng, _WHEN))
    elif form == 1:
        s = "%s %s %s near %s, %s" % (rng.choice(_NAMES), _pick(rng, _VERBS), _pick(rng, _THINGS),
                                      _pick(rng, _PLACES), _pick(rng, _CLAUSES))
    elif form == 2:
        s = "%s, %s %s %s in %s" % (_capital(_pick(rng, _WHEN)), _pick(rng, _PEOPLE),
                                   _pick(rng, _VERBS), _pick(rng, _THINGS), rng.choice(_TOWNS))
    elif form == 3:
        s = "In %s, %s and %s %s %s" % (rng.choice(_TOWNS), rng.choice(_NAMES), rng.choice(_NAMES),
                                       _pick(rng, _VERBS), _pick(rng, _THINGS))
    elif form == 4:
        return _pick(rng, _REMARKS)
    else:
        s = "%s %s %s %s; %s" % (_pick(rng, _PEOPLE), _pick(rng, _HOW), _pick(rng, _VERBS),
                                 _pick(rng, _THINGS), _pick(rng, _CLAUSES))
    if rng.random() < 0.06:
        return "Who %s %s %s?" % (_pick(rng, _VERBS), _pick(rng, _THINGS), _pick(rng, _WHEN))
    return _capital(s) + "."


def paragraphs(seed, count, sentences=(4, 7)):
    """count paragraphs of a few sentences each, the same for the same seed."""
    rng = random.Random(seed)
    return [" ".join(_sentence(rng) for _ in range(rng.randint(*sentences)))
            for _ in range(count)]
