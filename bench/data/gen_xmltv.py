#!/usr/bin/env python3
"""Writes a deterministic XMLTV guide for the guide benchmark.

usage: gen_xmltv.py OUT [CHANNELS] [DAYS]   (default 1000 channels x 7 days, about 137 MB)
Programmes of 30 minutes with titles, Spanish descriptions (some with character references,
some without a description), zone offsets +0100, +0000 and +0530.
"""
import random
import sys

out = sys.argv[1]
channels = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
days = int(sys.argv[3]) if len(sys.argv) > 3 else 7
rng = random.Random(1105)

words = ["noticias", "deportes", "película", "serie", "documental", "entrevista", "concierto",
         "debate", "informativo", "magacín", "concurso", "reportaje", "naturaleza", "historia",
         "ciencia", "viajes", "cocina", "humor", "actualidad", "cultura", "tertulia", "estreno"]
zones = ["+0100", "+0000", "+0530"]

def sentence(n):
    return " ".join(rng.choice(words) for _ in range(n)).capitalize()

with open(out, "w", encoding="utf-8", newline="\n") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE tv SYSTEM "xmltv.dtd">\n')
    f.write('<tv generator-info-name="viremo-bench">\n')
    for c in range(channels):
        f.write(f'  <channel id="canal{c:04d}.es">\n    <display-name lang="es">Canal {c:04d} HD</display-name>\n'
                f'    <icon src="https://img.example.tv/logos/{c:04d}.png" />\n  </channel>\n')
    for c in range(channels):
        zone = zones[c % len(zones)]
        for slot in range(days * 48):
            day, half = divmod(slot, 48)
            h, m = divmod(half * 30, 60)
            h2, m2 = divmod(half * 30 + 30, 60)
            d2 = day
            if h2 == 24:
                h2, d2 = 0, day + 1
            start = f"202612{17 + day:02d}{h:02d}{m:02d}00 {zone}"
            stop = f"202612{17 + d2:02d}{h2:02d}{m2:02d}00 {zone}"
            title = sentence(rng.randint(2, 5))
            if slot % 11 == 0:
                title += " &amp; más"
            f.write(f'  <programme start="{start}" stop="{stop}" channel="canal{c:04d}.es">\n'
                    f'    <title lang="es">{title}</title>\n')
            if slot % 13 != 0:
                f.write(f'    <desc lang="es">{sentence(rng.randint(16, 26))}.</desc>\n')
            f.write(f'    <category lang="es">{rng.choice(words)}</category>\n  </programme>\n')
    f.write('</tv>\n')
