#!/usr/bin/env python3
# Run from the repository root: python3 content/sample/tools/emoji_atlas.py
# Draws the sample emoji atlas: 16 small faces (U+1F600 .. U+1F60F), 20 x 20 each in 32-pixel cells.
import json, math, struct, zlib
W = H = 128
S = 28
px = [[(0, 0, 0, 0)] * W for _ in range(H)]
def face(code, cx, cy):
    kind = code - 0x1F600
    skin = (255, 205, 40) if kind != 8 else (150, 80, 200)
    dark = (90, 50, 10)
    for y in range(S):
        for x in range(S):
            acc = [0, 0, 0, 0]
            for sy in range(3):
                for sx in range(3):
                    fx = (x + (sx + 0.5) / 3) * 20 / S - 10; fy = (y + (sy + 0.5) / 3) * 20 / S - 10  # fy grows downwards
                    r2 = fx * fx + fy * fy
                    if r2 > 9.6 * 9.6: continue
                    c = skin
                    left, right = (fx + 3.6) ** 2 + (fy + 2.5) ** 2, (fx - 3.6) ** 2 + (fy + 2.5) ** 2
                    if kind == 14 and -4.5 < fy < -0.8 and abs(fx) < 8: c = (20, 20, 30)
                    elif kind == 13 and (left < 4.0 or right < 4.0): c = (230, 40, 60)
                    elif kind == 9 and right < 2.0: c = dark
                    elif kind == 9 and abs(fy + 2.5) < 0.6 and abs(fx + 3.6) < 2: c = dark
                    elif kind not in (9, 13, 14) and (left < 2.0 or right < 2.0): c = dark
                    mouth = 14 < r2 < 34 and fy > 2.2
                    if kind == 2 and fy > 2 and r2 < 30: c = (120, 30, 30)
                    elif mouth: c = dark
                    if kind == 2 and (abs(fx + 5.5) < 1.0 and -1 < fy < 3): c = (80, 170, 255)
                    acc = [acc[0] + c[0], acc[1] + c[1], acc[2] + c[2], acc[3] + 255]
            n = acc[3] / 255
            if n: px[cy + y][cx + x] = (round(acc[0] / n), round(acc[1] / n), round(acc[2] / n), round(acc[3] / 9))
sprites = []
for i in range(16):
    code = 0x1F600 + i
    cx, cy = (i % 4) * 32 + 2, (i // 4) * 32 + 2
    face(code, cx, cy)
    sprites.append({"name": "%x" % code, "x": cx, "y": cy, "width": S, "height": S})
raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in px)
def chunk(t, d): return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0)) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
open("content/sample/v1/hotres/ui/emoji/EmojiAtlas.png", "wb").write(png)
p = "content/sample/v1/hotres/ui/emoji/EmojiAtlas.prefab"
d = json.load(open(p))
d["objects"][0]["components"][0]["fields"]["sprites"] = sprites
open(p, "w").write(json.dumps(d, indent=1) + "\n")
