#!/usr/bin/env python3
"""Draws the generated images and the wait animation with ImageMagick.

Run from this folder: python3 draw.py . && mv wait.gif ../animations/
The other images here are drawn by hand."""
import math, os, subprocess, sys, tempfile

out = sys.argv[1] if len(sys.argv) > 1 else '.'
work = tempfile.mkdtemp()

def run(*args):
    subprocess.run(['convert', *map(str, args)], check=True)

def folder(s):
    u = s / 16
    return ['-fill', '#e8b84a', '-stroke', '#9a7420', '-strokewidth', max(1, s // 16),
            '-draw', f'rectangle {u:.1f},{3*u:.1f} {7*u:.1f},{5*u:.1f}',
            '-draw', f'roundrectangle {u:.1f},{4*u:.1f} {15*u:.1f},{14*u:.1f} {u:.1f},{u:.1f}']

def badge(s, colour, minus=True, plus=False):
    u = s / 16
    cmd = ['-fill', colour, '-stroke', 'white', '-strokewidth', max(1, s // 16),
           '-draw', f'circle {11*u:.1f},{11*u:.1f} {11*u:.1f},{6.5*u:.1f}',
           '-stroke', 'white', '-strokewidth', max(1, s // 8)]
    if minus:
        cmd += ['-draw', f'line {8.5*u:.1f},{11*u:.1f} {13.5*u:.1f},{11*u:.1f}']
    if plus:
        cmd += ['-draw', f'line {11*u:.1f},{8.5*u:.1f} {11*u:.1f},{13.5*u:.1f}']
    return cmd

for dpi, s in ((96, 16), (144, 24), (192, 32)):
    u = s / 16
    blank = ['-size', f'{s}x{s}', 'xc:none']
    run(*blank, *folder(s), *badge(s, '#d83b2b'), f'{out}/excludedfolder_{dpi}.png')
    tb = []
    run(*blank, *folder(s), *badge(s, '#2f9e44', plus=True), f'{work}/tb0.png')
    run(*blank, *folder(s), *badge(s, '#d83b2b'), f'{work}/tb1.png')
    run(*blank, '-stroke', '#c92a2a', '-strokewidth', max(2, 3 * s // 16),
        '-draw', f'line {3*u:.1f},{3*u:.1f} {13*u:.1f},{13*u:.1f}',
        '-draw', f'line {13*u:.1f},{3*u:.1f} {3*u:.1f},{13*u:.1f}', f'{work}/tb2.png')
    arrow = f'polygon {8*u:.1f},{2*u:.1f} {14*u:.1f},{8*u:.1f} {10*u:.1f},{8*u:.1f} {10*u:.1f},{14*u:.1f} {6*u:.1f},{14*u:.1f} {6*u:.1f},{8*u:.1f} {2*u:.1f},{8*u:.1f}'
    run(*blank, '-fill', '#1c64c8', '-stroke', '#0b3d91', '-strokewidth', max(1, s // 16), '-draw', arrow, f'{work}/tb3.png')
    run(f'{work}/tb3.png', '-flip', f'{work}/tb4.png')
    run(*[f'{work}/tb{i}.png' for i in range(5)], '+append', f'{out}/searchareastoolbar_{dpi}.png')
    e = 2 * s
    v = e / 32
    run('-size', f'{e}x{e}', 'xc:none', '-fill', '#d83b2b', '-stroke', '#a51d12', '-strokewidth', max(1, e // 32),
        '-draw', f'circle {16*v:.1f},{16*v:.1f} {16*v:.1f},{2*v:.1f}',
        '-stroke', 'white', '-strokewidth', max(2, e // 8),
        '-draw', f'line {11*v:.1f},{11*v:.1f} {21*v:.1f},{21*v:.1f}',
        '-draw', f'line {21*v:.1f},{11*v:.1f} {11*v:.1f},{21*v:.1f}', f'{out}/error_{dpi}.png')

# The wait window's animation: twelve dots going round, the leading one darkest.
frames = []
size, n = 48, 12
for f in range(n):
    cmd = ['-size', f'{size}x{size}', 'xc:none']
    for i in range(n):
        age = (f - i) % n
        shade = int(60 + 180 * age / (n - 1))
        angle = 2 * math.pi * i / n
        x = size / 2 + 17 * math.sin(angle)
        y = size / 2 - 17 * math.cos(angle)
        r = 4.2 - 1.8 * age / (n - 1)
        cmd += ['-fill', f'rgb({shade // 3},{shade // 2 + 40},{min(255, shade + 40)})', '-stroke', 'none',
                '-draw', f'circle {x:.1f},{y:.1f} {x + r:.1f},{y:.1f}']
    name = f'{work}/frame{f:02d}.png'
    run(*cmd, name)
    frames.append(name)
run('-dispose', 'previous', '-delay', '8', '-loop', '0', *frames, f'{out}/wait.gif')

# The Parselets and File Extensions pages: the default Parselet icon, the
# reindex mark, the cannot-index icon, the list's state boxes (states 2 to 5)
# and both toolbars.
def page(s, u):
    fold = f'polygon {3*u:.1f},{u:.1f} {10*u:.1f},{u:.1f} {13*u:.1f},{4*u:.1f} {13*u:.1f},{15*u:.1f} {3*u:.1f},{15*u:.1f}'
    cmd = ['-fill', '#f4f7fb', '-stroke', '#4a6a94', '-strokewidth', max(1, s // 16), '-draw', fold,
           '-fill', 'none', '-draw', f'polyline {10*u:.1f},{u:.1f} {10*u:.1f},{4*u:.1f} {13*u:.1f},{4*u:.1f}']
    for y in (7, 9.5, 12):
        cmd += ['-stroke', '#7d9bc1', '-draw', f'line {5*u:.1f},{y*u:.1f} {11*u:.1f},{y*u:.1f}']
    return cmd

def circular_arrow(s, u, colour):
    # Clockwise from the right round to the top, the head pointing on.
    w = max(2, 2 * s // 16)
    return ['-fill', 'none', '-stroke', colour, '-strokewidth', w,
            '-draw', f'arc {3*u:.1f},{3*u:.1f} {13*u:.1f},{13*u:.1f} 340,610',
            '-fill', colour, '-stroke', 'none',
            '-draw', f'polygon {5.2*u:.1f},{0.4*u:.1f} {7.4*u:.1f},{6.2*u:.1f} {10.6*u:.1f},{2.4*u:.1f}']

def box(s, u, fill, border, tick=None):
    cmd = ['-fill', fill, '-stroke', border, '-strokewidth', max(1, s // 16),
           '-draw', f'rectangle {2*u:.1f},{2*u:.1f} {13.5*u:.1f},{13.5*u:.1f}']
    if tick:
        cmd += ['-fill', 'none', '-stroke', tick, '-strokewidth', max(2, 2 * s // 16),
                '-draw', f'polyline {4.5*u:.1f},{8*u:.1f} {7*u:.1f},{10.5*u:.1f} {11.5*u:.1f},{4.5*u:.1f}']
    return cmd

def arrow(s, u, colour, dark):
    return ['-fill', colour, '-stroke', dark, '-strokewidth', max(1, s // 16), '-draw',
            f'polygon {8*u:.1f},{2*u:.1f} {14*u:.1f},{8*u:.1f} {10*u:.1f},{8*u:.1f} {10*u:.1f},{14*u:.1f} '
            f'{6*u:.1f},{14*u:.1f} {6*u:.1f},{8*u:.1f} {2*u:.1f},{8*u:.1f}']

def save(*args):
    run(*args[:-1], '+repage', '-define', 'png:exclude-chunks=date,time', args[-1])

# The optimize dialog's toolbars: a bolt for "Optimized", the bolt struck
# through for "Not Optimized", bars for the occurrence counts.
def bolt(s, fill, stroke):
    u = s / 16
    points = ' '.join(f'{x*u:.1f},{y*u:.1f}' for x, y in
                      ((9, 1), (3, 9), (7.5, 9), (6, 15), (13, 6), (8.5, 6), (10.5, 1)))
    return ['-fill', fill, '-stroke', stroke, '-strokewidth', max(1, s // 16), '-draw', f'polygon {points}']

for dpi, s in ((96, 16), (144, 24), (192, 32)):
    u = s / 16
    blank = ['-size', f'{s}x{s}', 'xc:none']
    save(*blank, *page(s, u), f'{out}/parselet_{dpi}.png')
    save(*blank, *circular_arrow(s, u, '#2f9e44'), f'{out}/reindexmark_{dpi}.png')
    save(*blank, *page(s, u), '-fill', 'none', '-stroke', '#d83b2b', '-strokewidth', max(2, 2 * s // 16),
         '-draw', f'circle {10*u:.1f},{10*u:.1f} {10*u:.1f},{5.5*u:.1f}',
         '-draw', f'line {6.8*u:.1f},{6.8*u:.1f} {13.2*u:.1f},{13.2*u:.1f}', f'{out}/cannotindex_{dpi}.png')
    states = [box(s, u, 'white', '#5a5a5a'), box(s, u, 'white', '#5a5a5a', '#1f1f1f'),
              box(s, u, '#8c8c8c', '#4a4a4a', '#f0f0f0'), box(s, u, '#d6d6d6', '#9a9a9a')]
    for i, state in enumerate(states):
        run(*blank, *state, f'{work}/state{i}.png')
    save(*[f'{work}/state{i}.png' for i in range(4)], '+append', f'{out}/parseletstates_{dpi}.png')
    run(*blank, *box(s, u, 'white', '#5a5a5a', '#2f9e44'), f'{work}/ptb0.png')
    run(*blank, *box(s, u, 'white', '#5a5a5a'), '-stroke', '#d83b2b', '-strokewidth', max(2, 2 * s // 16),
        '-draw', f'line {5*u:.1f},{5*u:.1f} {10.5*u:.1f},{10.5*u:.1f}',
        '-draw', f'line {10.5*u:.1f},{5*u:.1f} {5*u:.1f},{10.5*u:.1f}', f'{work}/ptb1.png')
    run(*blank, *circular_arrow(s, u, '#1c64c8'), f'{work}/ptb2.png')
    save(*[f'{work}/ptb{i}.png' for i in range(3)], '+append', f'{out}/parseletstoolbar_{dpi}.png')
    run(*blank, *arrow(s, u, '#2f9e44', '#1e6b2d'), f'{work}/ftb0.png')
    run(f'{work}/ftb0.png', '-flip', f'{work}/ftb1.png')
    save(f'{work}/ftb0.png', f'{work}/ftb1.png', '+append', f'{out}/fileextensionstoolbar_{dpi}.png')
    run(*blank, *bolt(s, '#f5b301', '#9a6a00'), f'{work}/opt0.png')
    run(*blank, *bolt(s, '#c8c8c8', '#7a7a7a'), '-stroke', '#d83b2b', '-strokewidth', max(2, s // 8),
        '-draw', f'line {2*u:.1f},{14*u:.1f} {14*u:.1f},{2*u:.1f}', f'{work}/opt1.png')
    run(f'{work}/opt0.png', f'{work}/opt1.png', '+append', f'{out}/optimizationtoolbar_{dpi}.png')
    bars = []
    for i, (left, top) in enumerate(((2, 9), (6.5, 4), (11, 7))):
        bars += ['-draw', f'rectangle {left*u:.1f},{top*u:.1f} {(left+3)*u:.1f},{14*u:.1f}']
    run(*blank, '-fill', '#3d7fd1', '-stroke', '#1d4f91', '-strokewidth', max(1, s // 16), *bars,
        '-stroke', '#555555', '-draw', f'line {1*u:.1f},{14.5*u:.1f} {15*u:.1f},{14.5*u:.1f}',
        f'{out}/occurrencestoolbar_{dpi}.png')

# The sort arrows of a grid header, up then down, on white, which stands for
# transparent: 9, 14 and 18 pixels wide.
for dpi, w in ((96, 9), (144, 14), (192, 18)):
    h = w
    up = f'polygon {w/2-0.5:.1f},{h*0.2:.1f} {w-1:.1f},{h*0.75:.1f} 0,{h*0.75:.1f}'
    down = f'polygon 0,{h*0.25:.1f} {w-1:.1f},{h*0.25:.1f} {w/2-0.5:.1f},{h*0.8:.1f}'
    run('-size', f'{w}x{h}', 'xc:white', '+antialias', '-fill', '#505050', '-draw', up, f'{work}/up.png')
    run('-size', f'{w}x{h}', 'xc:white', '+antialias', '-fill', '#505050', '-draw', down, f'{work}/down.png')
    run(f'{work}/up.png', f'{work}/down.png', '+append', '-type', 'TrueColor', f'{out}/sortarrows_{dpi}.png')
