// The browser's side of a game served by Zephel: draws the cells the game
// sends on the canvas, sends the keys and the mouse back while this page is
// the player, and plays the game's sounds once the page has been clicked.
'use strict';

(function () {
  const FONT_FAMILY = 'ZephelGame';
  const CELL_BYTES = 10;
  const FLAG_RIGHT_HALF = 1;
  const FLAG_PAPER = 2;

  const canvas = document.getElementById('screen');
  const ctx = canvas.getContext('2d', { alpha: false });
  const statusLine = document.getElementById('status');
  const soundHint = document.getElementById('sound-hint');

  // Every URL the page asks for carries the game's token, when it has one.
  const token = new URLSearchParams(location.search).get('token');
  function withToken(url) {
    if (!token) return url;
    return url + (url.indexOf('?') < 0 ? '?' : '&') + 'token=' + encodeURIComponent(token);
  }

  // The screen as the game last sent it: one entry per cell.
  const screen = {
    columns: 0,
    rows: 0,
    background: [0, 0, 0],
    code: new Uint32Array(0),
    flags: new Uint8Array(0),
    ink: new Uint8Array(0),
    paper: new Uint8Array(0),
  };

  const state = {
    role: null,
    frames: 0,
    connected: false,
    cellAspect: 0.4,   // width / height of a cell in the game's window
    cw: 0,             // a cell in device pixels
    ch: 0,
    fontReady: false,
    fontName: 'monospace',
    fontSize: 0,
    baseline: 0,       // from the top of a cell
    soundOn: false,
    music: null,       // {url, loop, playing}
    musicAudio: null,
  };

  let socket = null;

  function resizeScreen(columns, rows) {
    const n = columns * rows;
    screen.columns = columns;
    screen.rows = rows;
    screen.code = new Uint32Array(n);
    screen.flags = new Uint8Array(n);
    screen.ink = new Uint8Array(n * 3);
    screen.paper = new Uint8Array(n * 3);
  }

  // ---- Layout: whole device pixels per cell, the largest that fits. ----

  function layout() {
    if (screen.columns === 0 || screen.rows === 0) return;
    const ratio = window.devicePixelRatio || 1;
    const stage = canvas.parentElement;
    const width = Math.floor(stage.clientWidth * ratio);
    const height = Math.floor(stage.clientHeight * ratio);
    let cw = 1;
    let ch = 1;
    // The tallest cell whose width, rounded from the aspect, lets every column fit.
    for (let h = Math.floor(height / screen.rows); h >= 1; h--) {
      const w = Math.max(1, Math.round(h * state.cellAspect));
      if (w * screen.columns <= width) {
        cw = w;
        ch = h;
        break;
      }
    }
    state.cw = cw;
    state.ch = ch;
    canvas.width = cw * screen.columns;
    canvas.height = ch * screen.rows;
    canvas.style.width = canvas.width / ratio + 'px';
    canvas.style.height = canvas.height / ratio + 'px';
    // Centred, on a whole device pixel.
    canvas.style.left = Math.floor((width - canvas.width) / 2) / ratio + 'px';
    canvas.style.top = Math.floor((height - canvas.height) / 2) / ratio + 'px';
    chooseFontSize();
    drawAll();
  }

  // The largest font whose glyphs stay inside a cell; the glyph is clipped to
  // its cell anyway, so that a cell drawn again never leaves a neighbour's ink.
  function chooseFontSize() {
    const probe = 100;
    ctx.font = 'bold ' + probe + 'px ' + state.fontName;
    const m = ctx.measureText('M');
    const advance = m.width / probe || 0.6;
    const ascent = (m.fontBoundingBoxAscent || probe * 0.93) / probe;
    const descent = (m.fontBoundingBoxDescent || probe * 0.24) / probe;
    const size = Math.max(1, Math.min(state.cw / advance, state.ch / (ascent + descent)));
    state.fontSize = size;
    state.baseline = (state.ch - size * (ascent + descent)) / 2 + size * ascent;
  }

  // ---- Drawing ----

  // A code point as text; one the browser cannot show is the replacement character.
  function charOf(code) {
    return code <= 0x10ffff ? String.fromCodePoint(code) : '\ufffd';
  }

  function colour(bytes, i) {
    return 'rgb(' + bytes[i] + ',' + bytes[i + 1] + ',' + bytes[i + 2] + ')';
  }

  function isWideLead(i) {
    const x = i % screen.columns;
    return x + 1 < screen.columns && (screen.flags[i + 1] & FLAG_RIGHT_HALF) !== 0;
  }

  // One cell, or a wide character's two, from its paper up.
  function drawCell(i) {
    const x = i % screen.columns;
    const y = (i - x) / screen.columns;
    const span = isWideLead(i) ? 2 : 1;
    const left = x * state.cw;
    const top = y * state.ch;
    const width = span * state.cw;
    const bg = screen.background;
    ctx.fillStyle = (screen.flags[i] & FLAG_PAPER) !== 0
      ? colour(screen.paper, i * 3)
      : 'rgb(' + bg[0] + ',' + bg[1] + ',' + bg[2] + ')';
    ctx.fillRect(left, top, width, state.ch);
    if (span === 2 && (screen.flags[i + 1] & FLAG_PAPER) !== 0) {
      ctx.fillStyle = colour(screen.paper, (i + 1) * 3);
      ctx.fillRect(left + state.cw, top, state.cw, state.ch);
    }
    const code = screen.code[i];
    if (code === 0 || code === 32 || (screen.flags[i] & FLAG_RIGHT_HALF) !== 0) return;
    const text = charOf(code);
    ctx.save();
    ctx.beginPath();
    ctx.rect(left, top, width, state.ch);
    ctx.clip();
    ctx.fillStyle = colour(screen.ink, i * 3);
    ctx.fillText(text, left + width / 2, top + state.baseline);
    ctx.restore();
  }

  function prepareText() {
    ctx.font = 'bold ' + state.fontSize + 'px ' + state.fontName;
    ctx.textAlign = 'center';
    ctx.textBaseline = 'alphabetic';
  }

  function drawAll() {
    if (!state.fontReady || state.cw === 0) return;
    prepareText();
    const n = screen.columns * screen.rows;
    for (let i = 0; i < n; i++) {
      if ((screen.flags[i] & FLAG_RIGHT_HALF) !== 0 && i % screen.columns > 0) continue;
      drawCell(i);
    }
  }

  function drawCells(changed) {
    if (!state.fontReady || state.cw === 0) return;
    prepareText();
    for (const i of changed) {
      // A wide character is drawn from its left half.
      const lead = (screen.flags[i] & FLAG_RIGHT_HALF) !== 0 && i % screen.columns > 0 ? i - 1 : i;
      drawCell(lead);
    }
  }

  // ---- Frames from the game ----

  // Applies one binary frame; false (and nothing changed) when it does not read.
  function applyFrame(buffer) {
    const view = new DataView(buffer);
    if (view.byteLength < 8 || view.getUint8(0) !== 1) {
      console.warn('zephel: a frame of ' + view.byteLength + ' bytes does not read; ignored');
      return false;
    }
    const columns = view.getUint16(1, true);
    const rows = view.getUint16(3, true);
    // Every run is checked before any cell is taken.
    const runs = [];
    let at = 8;
    while (at < view.byteLength) {
      if (at + 6 > view.byteLength) return badFrame('a run header is cut short');
      const first = view.getUint32(at, true);
      const count = view.getUint16(at + 4, true);
      at += 6;
      if (at + count * CELL_BYTES > view.byteLength) return badFrame('a run is cut short');
      if (first + count > columns * rows) return badFrame('a run goes past the screen');
      runs.push([first, count, at]);
      at += count * CELL_BYTES;
    }
    const resized = columns !== screen.columns || rows !== screen.rows;
    if (resized) resizeScreen(columns, rows);
    const background = [view.getUint8(5), view.getUint8(6), view.getUint8(7)];
    const newBackground = background.some((v, k) => v !== screen.background[k]);
    screen.background = background;
    const changed = [];
    for (const [first, count, start] of runs) {
      for (let k = 0; k < count; k++) {
        const i = first + k;
        const o = start + k * CELL_BYTES;
        screen.code[i] = view.getUint8(o) | (view.getUint8(o + 1) << 8) | (view.getUint8(o + 2) << 16);
        screen.flags[i] = view.getUint8(o + 3);
        for (let c = 0; c < 3; c++) {
          screen.ink[i * 3 + c] = view.getUint8(o + 4 + c);
          screen.paper[i * 3 + c] = view.getUint8(o + 7 + c);
        }
        changed.push(i);
      }
    }
    state.frames++;
    if (resized) {
      layout();
    } else if (newBackground) {
      drawAll();
    } else {
      drawCells(changed);
    }
    return true;
  }

  function badFrame(why) {
    console.warn('zephel: a frame does not read (' + why + '); ignored');
    return false;
  }

  // ---- Messages from the game ----

  function setRole(role) {
    state.role = role;
    showStatus();
  }

  function showStatus() {
    if (!state.connected) {
      statusLine.textContent = state.role === null ? 'Connecting...' : 'Disconnected';
    } else if (state.role === 'player') {
      statusLine.textContent = 'Playing';
    } else if (state.role === 'spectator') {
      statusLine.textContent = 'Watching: another page is playing. You will play when it leaves.';
    }
  }

  function loadFont(url) {
    const face = new FontFace(FONT_FAMILY, 'url(' + withToken(url) + ')');
    face.load().then(function (loaded) {
      document.fonts.add(loaded);
      state.fontName = FONT_FAMILY;
    }, function (error) {
      console.warn('zephel: the game\'s font did not load (' + error + '); drawing in the browser\'s monospace');
    }).then(function () {
      state.fontReady = true;
      layout();
    });
  }

  function onHello(message) {
    if (message.cell_width > 0 && message.cell_height > 0) {
      state.cellAspect = message.cell_width / message.cell_height;
    }
    if (typeof message.title === 'string' && message.title !== '') document.title = message.title;
    const columns = message.columns | 0;
    const rows = message.rows | 0;
    if (columns > 0 && rows > 0 && (columns !== screen.columns || rows !== screen.rows)) resizeScreen(columns, rows);
    setRole(message.role);
    if (!state.fontReady) loadFont(typeof message.font === 'string' ? message.font : '/font');
    else layout();
  }

  function onText(text) {
    let message;
    try {
      message = JSON.parse(text);
    } catch (e) {
      console.warn('zephel: a message that is not JSON; ignored');
      return;
    }
    if (message === null || typeof message !== 'object') return;
    switch (message.type) {
      case 'hello': onHello(message); break;
      case 'role': setRole(message.role); break;
      case 'sound': playSound(message); break;
      case 'music': playMusic(message); break;
      default: console.warn('zephel: a message of type ' + message.type + ' is not known; ignored');
    }
  }

  // ---- Sound, once the page has been clicked or typed in ----

  // The sounds playing, by URL, so that the game can stop them.
  const playing = new Map();

  // Only the game's own sound files: the token goes with every request.
  function isSoundUrl(url) {
    return typeof url === 'string' && /^\/sound\/[0-9]+$/.test(url);
  }

  function playSound(message) {
    if (!isSoundUrl(message.url)) return;
    if (message.action === 'stop') {
      for (const audio of playing.get(message.url) || []) audio.pause();
      playing.delete(message.url);
      return;
    }
    if (!state.soundOn) return;
    const audio = new Audio(withToken(message.url));
    audio.loop = message.loop === true;
    if (!playing.has(message.url)) playing.set(message.url, new Set());
    playing.get(message.url).add(audio);
    audio.addEventListener('ended', function () {
      const set = playing.get(message.url);
      if (set) set.delete(audio);
    });
    audio.play().catch(function () {});
  }

  function playMusic(message) {
    if (!isSoundUrl(message.url)) return;
    if (message.action === 'play') {
      state.music = { url: message.url, loop: message.loop !== false, playing: true };
    } else if (state.music !== null && state.music.url === message.url) {
      state.music.playing = false;
    }
    if (!state.soundOn) return;
    startMusic(message.action);
  }

  function startMusic(action) {
    const music = state.music;
    if (music === null) return;
    if (action === 'play') {
      if (state.musicAudio === null || state.musicAudio.dataset.url !== music.url) {
        if (state.musicAudio !== null) state.musicAudio.pause();
        state.musicAudio = new Audio(withToken(music.url));
        state.musicAudio.dataset.url = music.url;
      }
      state.musicAudio.loop = music.loop;
      state.musicAudio.play().catch(function () {});
    } else if (state.musicAudio !== null && state.musicAudio.dataset.url === music.url) {
      state.musicAudio.pause();
      if (action === 'stop') state.musicAudio.currentTime = 0;
    }
  }

  // Browsers play nothing before the page is used; the music the game has
  // going by then starts at that moment.
  function soundOn() {
    if (state.soundOn) return;
    state.soundOn = true;
    soundHint.classList.add('hidden');
    if (state.music !== null && state.music.playing) startMusic('play');
  }

  // ---- Input, sent only while this page is the player ----

  function send(text) {
    if (socket === null || socket.readyState !== WebSocket.OPEN || state.role !== 'player') return;
    socket.send(text);
  }

  // Keys the browser keeps for itself, and those that come with a modifier.
  function browserKey(event) {
    return event.ctrlKey || event.metaKey || event.altKey || event.code === 'F5' || event.code === 'F11' ||
      event.code === 'F12';
  }

  const keysDown = new Set();
  const held = new Set();

  window.addEventListener('keydown', function (event) {
    soundOn();
    if (browserKey(event)) return;
    event.preventDefault();
    if (event.repeat || event.code === '') return;
    keysDown.add(event.code);
    send('kd ' + event.code);
    if ([...event.key].length === 1) send('t ' + event.key);
  });

  window.addEventListener('keyup', function (event) {
    if (browserKey(event)) return;
    event.preventDefault();
    if (event.code === '') return;
    keysDown.delete(event.code);
    send('ku ' + event.code);
  });

  // A tab left with a key or a button down would never tell the game it was let go.
  window.addEventListener('blur', function () {
    for (const code of keysDown) send('ku ' + code);
    keysDown.clear();
    for (const button of held) send('mu ' + button + ' ' + lastPosition);
    held.clear();
  });

  // The pointer in cells, as decimals, from the canvas's own box.
  let lastPosition = '0.000 0.000';
  function cellPosition(event) {
    const rect = canvas.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const x = Math.min(Math.max((event.clientX - rect.left) * ratio / state.cw, 0), screen.columns - 0.001);
    const y = Math.min(Math.max((event.clientY - rect.top) * ratio / state.ch, 0), screen.rows - 0.001);
    lastPosition = x.toFixed(3) + ' ' + y.toFixed(3);
    return lastPosition;
  }

  function overCanvas(event) {
    const rect = canvas.getBoundingClientRect();
    return event.clientX >= rect.left && event.clientX < rect.right && event.clientY >= rect.top &&
      event.clientY < rect.bottom;
  }

  canvas.addEventListener('mousemove', function (event) {
    if (state.cw === 0) return;
    send('mm ' + cellPosition(event));
  });
  canvas.addEventListener('mousedown', function (event) {
    soundOn();
    event.preventDefault();
    if (state.cw === 0 || event.button > 2) return;
    held.add(event.button);
    send('md ' + event.button + ' ' + cellPosition(event));
  });
  // A button let go off the canvas still ends the drag, at the nearest edge.
  window.addEventListener('mouseup', function (event) {
    if (!held.delete(event.button) || state.cw === 0) return;
    send('mu ' + event.button + ' ' + cellPosition(event));
  });
  window.addEventListener('mousedown', function (event) {
    if (!overCanvas(event)) soundOn();
  });
  canvas.addEventListener('contextmenu', function (event) {
    event.preventDefault();
  });

  // ---- The connection ----

  function connect() {
    const scheme = location.protocol === 'https:' ? 'wss:' : 'ws:';
    socket = new WebSocket(withToken(scheme + '//' + location.host + '/socket'));
    socket.binaryType = 'arraybuffer';
    socket.onopen = function () {
      state.connected = true;
      showStatus();
    };
    socket.onmessage = function (event) {
      if (typeof event.data === 'string') onText(event.data);
      else applyFrame(event.data);
    };
    socket.onclose = function () {
      state.connected = false;
      statusLine.textContent = 'Disconnected';
    };
  }

  window.addEventListener('resize', layout);

  // What tests read: the page's own model of the screen.
  window.zephel = {
    get role() { return state.role; },
    get frames() { return state.frames; },
    get connected() { return state.connected; },
    get fontReady() { return state.fontReady; },
    // The family the cells are drawn in: the game's, or the browser's
    // monospace when the game's font did not load.
    get font() { return state.fontName; },
    get columns() { return screen.columns; },
    get rows() { return screen.rows; },
    // A cell's size in device pixels on the canvas.
    get cellWidth() { return state.cw; },
    get cellHeight() { return state.ch; },
    get background() { return screen.background.slice(); },
    // Whether the cell is the right half of a wide character drawn on its left.
    isRightHalf: function (x, y) {
      if (x < 0 || y < 0 || x >= screen.columns || y >= screen.rows) return false;
      return (screen.flags[y * screen.columns + x] & FLAG_RIGHT_HALF) !== 0;
    },
    // The screen as rows of text: a cell with nothing drawn is a space, and a
    // wide character stands once, for both its cells.
    cellsText: function () {
      const lines = [];
      for (let y = 0; y < screen.rows; y++) {
        let line = '';
        for (let x = 0; x < screen.columns; x++) {
          const i = y * screen.columns + x;
          if ((screen.flags[i] & FLAG_RIGHT_HALF) !== 0) continue;
          const code = screen.code[i];
          line += code === 0 ? ' ' : charOf(code);
        }
        lines.push(line);
      }
      return lines;
    },
    // One cell: its character ('' when nothing is drawn there), its ink, and
    // its own paper or null where the screen's background shows.
    cell: function (x, y) {
      if (x < 0 || y < 0 || x >= screen.columns || y >= screen.rows) return null;
      const i = y * screen.columns + x;
      const code = screen.code[i];
      return {
        ch: code === 0 ? '' : charOf(code),
        ink: [screen.ink[i * 3], screen.ink[i * 3 + 1], screen.ink[i * 3 + 2]],
        paper: (screen.flags[i] & FLAG_PAPER) !== 0
          ? [screen.paper[i * 3], screen.paper[i * 3 + 1], screen.paper[i * 3 + 2]]
          : null,
      };
    },
  };

  connect();
})();
