#!/usr/bin/env python3
"""Writes a deterministic Xtream-style M3U playlist for the parser benchmark.

usage: gen_m3u.py OUT [ENTRIES]   (default 100000 entries, about 22 MB, CRLF line ends)
Mixes double-quoted, single-quoted and bare attribute values, live/movie/series URLs,
player-option lines and a few entries without attributes.
"""
import random
import sys

out = sys.argv[1]
count = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
rng = random.Random(20261217)

words = ["Canal", "Noticias", "Deportes", "Cine", "Música", "Infantil", "Documental", "Serie",
         "Acción", "Comedia", "Drama", "Historia", "Viajes", "Cocina", "Ciencia", "Naturaleza",
         "Fútbol", "Baloncesto", "Motor", "Clásicos", "Estrenos", "Aventura", "Misterio", "Terror"]
live_groups = ["ES | Generalistas", "ES | Deportes", "ES | Noticias", "Infantil", "Música",
               "Documentales", "Autonómicos", "LATAM | Variedades", "Radio España", "Emisoras FM"]
movie_groups = ["VOD | Estrenos 2024", "Películas Acción", "Cine Clásico", "Movies 4K", "VOD | Comedia"]
series_groups = ["Series | Drama", "Series | Comedia", "Temporada Completa", "Series Netflix"]
host = "http://ln.example.tv:8080"
user, password = "u4821", "k93XK2"

def quoted(key, value, style):
    if style == 0:
        return f'{key}="{value}"'
    if style == 1:
        return f"{key}='{value}'"
    return f"{key}={value.replace(' ', '_').replace(',', '')}"

lines = ["#EXTM3U x-tvg-url=\"http://epg.example-iptv.net/guide.xml\""]
for i in range(count):
    kind = rng.random()
    title = " ".join(rng.choice(words) for _ in range(rng.randint(2, 3)))
    if kind < 0.35:
        group = rng.choice(live_groups)
        # Some live entries carry the guide's channel id, some only its name (gen_xmltv.py
        # names its channels "Canal NNNN HD" with ids "canalNNNN.es"), the rest match nothing.
        n = rng.randint(0, 1499)
        name = f"Canal {n:04d}" if i % 3 == 0 else f"{title} HD"
        url = f"{host}/live/{user}/{password}/{100000 + i}.ts"
        tvg_id = f"canal{n:04d}.es" if i % 3 == 1 else ""
    elif kind < 0.75:
        group = rng.choice(movie_groups)
        name = f"{title} ({rng.randint(1960, 2025)})"
        url = f"{host}/movie/{user}/{password}/{200000 + i}.{rng.choice(['mkv', 'mp4', 'avi'])}"
        tvg_id = ""
    else:
        group = rng.choice(series_groups)
        name = f"{title} S{rng.randint(1, 9):02d} E{rng.randint(1, 24):02d}"
        url = f"{host}/series/{user}/{password}/{300000 + i}.mkv"
        tvg_id = ""
    style = i % 3
    logo = f"https://img.example-iptv.net/p/{rng.getrandbits(32):08x}.jpg"
    attrs = [quoted("tvg-id", tvg_id, style), quoted("tvg-name", name, style),
             quoted("tvg-logo", logo, style), quoted("group-title", group, style)]
    if i % 50 == 0:
        lines.append(f"#EXTINF:-1,{name}")
    else:
        lines.append(f"#EXTINF:-1 {' '.join(attrs)},{name}")
    if i % 17 == 0:
        lines.append("#EXTVLCOPT:http-user-agent=Mozilla/5.0 (Viremo)")
    lines.append(url)
with open(out, "w", encoding="utf-8", newline="") as f:
    f.write("\r\n".join(lines) + "\r\n")
