#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpus (fuzz/corpus/TARGET/) from the demo
kit that the build makes, through qztool, and from a few hand-made files.
Run from the source folder after a build: python3 fuzz/make_seeds.py"""
import os, struct, subprocess, tempfile
T = tempfile.mkdtemp(); D = 'build/demo-data'; C = 'fuzz/corpus'
def qztool(*args): subprocess.run(['build/qztool', *args], check=True, stdout=subprocess.DEVNULL)
for i in (1, 4):
    qztool('pack', 'extract', f'{D}/DEMO.IMG', str(i), f'{T}/img{i}.bin')
    qztool('pack', 'extract', f'{D}/DEMO.IMG', str(i), f'{T}/img{i}.png', '--palette', f'{D}/QZ.PAL')
    qztool('pcx', 'from-png', f'{T}/img{i}.png', f'{T}/img{i}.pcx')
for i in (0, 11, 12): qztool('pack', 'extract', f'{D}/QZ.MUS', str(i), f'{T}/song{i}.mid')
qztool('pack', 'build', f'{T}/small.img', f'{T}/img4.png', '-', f'{T}/img1.bin')
qztool('pack', 'build', f'{T}/songs.mus', f'{T}/song0.mid', f'{T}/song0.mid')
def rd(p): return open(p,'rb').read()
def tail(*vals):
    # FuzzedDataProvider takes integers from the end of the input, the first
    # one's bytes last; each value as (bytes, raw) in the order consumed.
    out=b''
    for n, raw in vals:
        bs=[(raw >> (8*(n-1-k))) & 0xFF for k in range(n)]  # MSB consumed first
        out = bytes(reversed(bs)) + out
    return out
def put(target, name, data):
    os.makedirs(f'{C}/{target}', exist_ok=True)
    open(f'{C}/{target}/{name}','wb').write(data)
s16=lambda v: v + 32768
img1, img4 = rd(f'{T}/img1.bin'), rd(f'{T}/img4.bin')
# pcx, palette
put('pcx','sprite28x12.pcx', rd(f'{T}/img4.pcx')); put('pcx','sprite46x16.pcx', rd(f'{T}/img1.pcx'))
put('palette','QZ.PAL', rd(f'{D}/QZ.PAL')); put('palette','sprite28x12.pcx', rd(f'{T}/img4.pcx'))
# font, small font: file then x, y, colour (and style)
fnt = rd(f'{D}/QZ.FNT')
put('font','QZ.FNT', fnt + tail((2,s16(20)),(2,s16(30)),(1,15),(2,0x0F81)))
ascii = fnt[:4096]
small = b''.join(ascii[c*16:(c+1)*16][::2] for c in range(131))
put('small_font','small.fnt', small + tail((2,s16(8)),(2,s16(8)),(1,15)))
# config
put('config','QZ.CFG', rd(f'{D}/QZ.CFG')); put('config','speaker.cfg', b'1 60 0\r\n\x1aignored'); put('config','off.cfg', b'0 100 1\n')
# draw: how, x, y, scale, angle, column, count, window, offset
for how, img in ((0,img4),(1,img1),(2,b'\0\0\0\0'+img4),(3,img4)):
    put('draw', f'sprite{how}.img', img + tail((1,how),(2,s16(300)),(2,s16(-5)),(2,48),(2,s16(30)),(2,s16(3)),(2,s16(40)),
                                             (2,10),(1,10),(2,300),(1,180),(2,0)))
# pack and pack list
for t in ('pack','pack_list'):
    put(t,'sprites.img', rd(f'{T}/small.img')); put(t,'songs.mus', rd(f'{T}/songs.mus'))
# pointer: a 64-byte mask, then hot spot and position
mask = struct.pack("<32H", *([~((0xFFFF << (15 - r)) & 0xFFFF if r < 12 else 0) & 0xFFFF for r in range(16)] + [(0xFFFF << (15 - r)) & 0xFFFF if r < 12 else 0 for r in range(16)]))
put('pointer','arrow.cur', mask + tail((2,s16(1)),(2,s16(1)),(2,s16(320)),(2,s16(100))))
# speaker effects: 20 tones, multiplier, tone and gap length in ms
put('effect','rise.eff', bytes(range(10,30)) + bytes([40, 20, 10]))
put('effect','blip.eff', bytes([50,0]*10) + bytes([25, 8, 0]))
# songs
for i in (0, 11, 12): 
    song = rd(f'{T}/song{i}.mid')
    put('song', f'song{i}.mid', song); put('midi', f'song{i}.mid', song)
    put('audio', f'song{i}.mid', song + tail((1, i % 5),(2, s16(100)),(1, 1)))
# a song whose waits pass the 32-bit range of a track's time
long_waits = b''.join(b'\xff\xff\xff\x7f\x90\x3c\x40' for _ in range(10)) + b'\x00\xff\x2f\x00'
long_waits = b'MThd' + struct.pack('>IHHH', 6, 0, 1, 96) + b'MTrk' + struct.pack('>I', len(long_waits)) + long_waits
put('song', 'long_waits.mid', long_waits); put('midi', 'long_waits.mid', long_waits)
# scores
for name in ('takeoff', 'space'): put('score', f'{name}.score', rd(f'assets/demo_kit/songs/{name}.score'))
# key scripts and port options
put('key_script','taps.txt', b'2.5 tap esc; 3 press space; 3.4 release space\n4 hold enter 1.5\n9 quit # end\n')
put('key_script','raw.txt', b'1 tap e0:0x48;1.2 tap 0x1e\n5 mouse 160 100 1\n')
put('port_options','headless.args', b'--video=headless\0--clock=virtual\0--frames=out\0--frame-every=7\0QZ')
put('port_options','sound.args', b'--keys=1 tap esc\0--time-limit=5\0--opl=mame\0--audio=none\0--data=.\0QZ')
put('port_options','help.args', b'--help')
put('settings_file','good.conf', b'# mine\nvideo=headless\nscale = 2\nopl="mame"\nchain=dosbox "{program}" -exit\nfullscreen=true\n')
put('settings_file','bad.conf', b'[video]\nfrobnicate=1\nvolume=200\ntime-limit=3\nno equals sign\n')
# png
put('png','sprite28x12.png', rd(f'{T}/img4.png')); put('png','sprite46x16.png', rd(f'{T}/img1.png'))
