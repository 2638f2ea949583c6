"""Running zorbalin-cli as a user would, and finding out what it offers.

The command line grows options over time (feature kinds, refinement,
reading the characters itself); each condition that needs one is run only
when `identify --help` names it, and is reported as skipped otherwise.
"""
import json
import os
import re
import subprocess

CONCLUSION = 20  # entries asked for; more than top-5 with twins ever needs


class Cli:
    def __init__(self, path, data, config_dir):
        self.path, self.data = path, data
        self.env = dict(os.environ, ZORBALIN_CONFIG_DIR=config_dir)
        self.help = subprocess.run([path, "identify", "--help"], capture_output=True,
                                   text=True, env=self.env).stdout
        usage = self.help.split("\n\n", 1)[0]
        self.features = "--features" in self.help
        self.refine = "--refine" in self.help
        # Today's usage requires one of (--mark ... | --text TEXT); a command
        # line that reads the characters itself makes them optional.
        self.ocr = "OCR" in self.help or not re.search(r"\(\s*--mark", usage)

    def catalogue(self):
        out = subprocess.run([self.path, "catalogue", "--data", self.data, "--json"],
                             check=True, capture_output=True, text=True, env=self.env).stdout
        return json.loads(out)["rows"]

    def identify(self, image, args):
        """(exit code, [(name, style, foundry)] of the conclusion, stderr)."""
        cmd = [self.path, "identify", image, "--data", self.data, "--json",
               "--conclusion", str(CONCLUSION)] + args
        r = subprocess.run(cmd, capture_output=True, text=True, env=self.env)
        if r.returncode != 0:
            return r.returncode, [], r.stderr
        entries = json.loads(r.stdout)["conclusion"]["entries"]
        return 0, [(e["name"], e["style"], e["foundry"]) for e in entries], r.stderr

    def variants(self):
        """(label, options) of the feature kinds and refinement available;
        without --features the command line counts black and white only."""
        kinds = [("binary", ["--features", "binary"] if self.features else [])]
        if self.features:
            kinds.append(("grey", ["--features", "grey"]))
        out = list(kinds)
        if self.refine:
            out += [(label + "+refine", opts + ["--refine"]) for label, opts in kinds]
        return out
