#!/usr/bin/python3
"""Fails when the committed images differ from what tools/draw_images.py draws.

Run from anywhere:  /usr/bin/python3 tools/check_images.py

Draws every image into a temporary folder and compares pixels (not PNG bytes,
which depend on the compressor) with resources/images/.
"""

import os
import subprocess
import sys
import tempfile

from PIL import Image, ImageChops


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    committed = os.path.join(here, "..", "resources", "images")

    with tempfile.TemporaryDirectory() as drawn:
        subprocess.run([sys.executable, os.path.join(here, "draw_images.py"), drawn],
                       check=True, stdout=subprocess.DEVNULL)
        names = sorted(n for n in os.listdir(drawn) if n.endswith(".png"))
        committed_names = sorted(n for n in os.listdir(committed) if n.endswith(".png"))
        problems = []

        for name in sorted(set(names) ^ set(committed_names)):
            problems.append(f"{name}: {'not committed' if name in names else 'not drawn by the script'}")

        for name in sorted(set(names) & set(committed_names)):
            a = Image.open(os.path.join(drawn, name)).convert("RGBA")
            b = Image.open(os.path.join(committed, name)).convert("RGBA")

            if a.size != b.size:
                problems.append(f"{name}: drawn {a.size}, committed {b.size}")
            elif ImageChops.difference(a, b).getbbox() is not None:
                problems.append(f"{name}: pixels differ from what the script draws")

    for problem in problems:
        print(problem)

    print(f"images: {len(names)} drawn, {len(problems)} differences")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
