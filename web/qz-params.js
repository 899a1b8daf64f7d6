'use strict';
// The page parameters (the address's ?name=value&...), checked here so a
// wrong one is told in the page's words and the page goes on without it:
//   program=intro|ending      the program the page starts with
//   clock=real|virtual        the wall clock, or as fast as the browser runs (for tests)
//   keys=SCRIPT               a key script, as --keys
//   hashlog                   keep the hash log of the frames
//   hold=FRAME                stop on that frame (for pictures)
//   presentlog                note the machine frame each display refresh shows (for tests)
//   opl=KIND                  the AdLib card's chip, as --opl
//   scaling=smooth|sharp      the picture's scaling
//   language=ko|en|edition    the Korean original, with English captions, or the English edition
//   captions=on|off           the captions shown or not
// Language and captions, when not given, are the visitor's last choice, or
// at the first visit follow the browser's language.
function qzParams(search) {
  const params = new URLSearchParams(search);
  const problems = [];
  const known = ['program', 'clock', 'keys', 'hashlog', 'hold', 'presentlog', 'opl', 'scaling', 'language', 'captions'];
  for (const name of new Set(params.keys())) {
    if (!known.includes(name)) {
      problems.push(`${name}: the page has no such parameter and goes on without it; it knows ${known.join(', ')}.`);
    }
  }
  // A value from a list; a wrong one is told, and the page uses `fallback`
  // (null: its own choice, told as `instead`).
  const choice = (name, allowed, fallback, what, instead = `the page uses ${fallback}`) => {
    if (!params.has(name)) return fallback;
    const value = params.get(name);
    if (allowed.includes(value)) return value;
    problems.push(`${name}=${value}: ${what}; ${instead}.`);
    return fallback;
  };
  const ownChoice = 'the page keeps the last choice made on it';
  // The programs, clocks and chips are the session's own (qz-options.js,
  // made by the build from its options), the first the default.
  const { program, clock, opl } = qzOptions;
  const words = (names, or = 'or') => (names.length > 1 ? `${names.slice(0, -1).join(', ')} ${or} ${names[names.length - 1]}` : names[0]);
  const out = {
    program: choice('program', program, program[0], `there is no such program here, only ${words(program, 'and')}`),
    clock: choice('clock', clock, clock[0], 'the clock is real (as on a PC) or virtual (as fast as it goes)'),
    scaling: choice('scaling', ['smooth', 'sharp'], 'smooth', 'the picture is smooth or sharp'),
    opl: params.has('opl') ? choice('opl', opl, opl[0], `the chip is ${words(opl)}`) : null,
    language: choice('language', ['ko', 'en', 'edition'], null,
      'the language is ko (the Korean original), en (with English captions) or edition (the English edition)', ownChoice),
    captions: choice('captions', ['on', 'off'], null, 'the captions are on or off', ownChoice),
    keys: params.get('keys') || null,
    hashlog: params.has('hashlog'),
    presentlog: params.has('presentlog'),
    hold: -1,
    problems,
  };
  if (params.has('hold')) {
    const value = params.get('hold');
    if (/^\d+$/.test(value)) {
      out.hold = Number(value);
    } else {
      problems.push(`hold=${value}: the frame to stop on is a whole number, 0 or more; the page stops on none.`);
    }
  }
  return out;
}
