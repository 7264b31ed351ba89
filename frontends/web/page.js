// The page around the program (emscripten's --pre-js): the picture on the canvas, fitted to the
// window, and its words for screen readers; the keyboard's keys, the taps on the picture's key
// boxes and the page's own buttons for the program; saving the picture, a link to the session,
// full screen; the end of a run and a fresh start; a practice's cover over the readouts, its
// answer and the teacher's form that makes one. Nothing here runs on a timer or on animation
// frames: the program sleeps until a key or the deadline of its wait wakes it, and a frame is put
// on the canvas only when the program has a new one.
//
// kKeyTextSize and the kKey* bits of a key event are main.cpp's, from key_event.h: the build
// writes them into a script of their own that comes before this one.
var OscPage = (function() {
  var kWidth = 640, kHeight = 480;  // the 4:3 area, text mode (640 x 400) stretched over it
  var kTouchTarget = 44;            // CSS pixels across that a finger's tap on a key box hits
  // The panel's labels of the sensitivities and time bases, by their indices.
  var kLabels = {
    volts: '20 V,10 V,5 V,2 V,1 V,500 mV,200 mV,100 mV,50 mV,20 mV,10 mV,5 mV',
    time: '500 ms,200 ms,100 ms,50 ms,20 ms,10 ms,5 ms,2 ms,1 ms,500 µs,200 µs,100 µs,50 µs,' +
          '20 µs,10 µs,5 µs,500 ns,200 ns',
  };

  var byId = document.getElementById.bind(document);
  var stage = byId('stage');
  var canvas = byId('screen');
  var context = canvas.getContext('2d', {alpha: false});
  var words = byId('words');
  var pad = byId('pad');
  var linkNote = byId('link-note');
  var linkText = byId('link-text');
  var linkOut = byId('link-out');
  var endedBox = byId('ended');
  var endedText = byId('ended-text');
  var again = byId('again');
  var refused = byId('refused');
  var helpKeys = byId('help-keys');
  var cover = byId('cover');
  var answer = byId('answer');
  var practiceNote = byId('practice-note');
  var make = byId('make');
  var makeText = byId('make-text');
  var makeOut = byId('make-out');

  var loaded = false;    // the program's exports can be called
  var ready = false;     // the program has started: keys can go to it
  var wake = null;       // ends the program's sleep, when a key may end it
  var restart = null;    // starts a fresh run, once a run has ended
  // The last key came from a tap or a button, not the keyboard: a number asked for then is typed
  // on the page's own number keys.
  var untyped = false;
  // A number is being typed: Tab is one of its keys. Otherwise Tab is the browser's, and moves
  // the focus on to the page's controls.
  var entering = false;
  var coarse = matchMedia('(pointer: coarse)');
  // Where fit() put the picture: its top-left corner and size in device pixels of the stage.
  var area = {x: 0, y: 0, width: kWidth, height: kHeight, ratio: 1};
  // A practice is on: its signal's readouts are covered, F and T are refused.
  var practising = false;
  var tries = 0;  // the answers checked in this practice
  // The two readouts' boxes in pixels of the picture, [left, top, right, bottom] each: the
  // frequency's, then the amplitude's.
  var readouts = [];

  // The picture takes the largest 4:3 area that fits the stage. On a screen of ordinary density
  // its scale is a whole number of device pixels, so that every pixel of the picture is a sharp
  // block of the same size; on a dense screen (2 device pixels a CSS pixel or more: phones,
  // tablets) it fills the area, since blocks a device pixel larger or smaller do not show there.
  // A stage smaller than the picture gets it smoothed, so that lines one pixel wide stay visible.
  // The picture is centred on whole device pixels.
  // The number keys, when shown, take their room beside the picture or below it, whichever
  // leaves the larger picture: they never cover it.
  function fit() {
    var ratio = window.devicePixelRatio || 1;
    var width = stage.clientWidth * ratio, height = stage.clientHeight * ratio;
    if (!pad.hidden) {
      var padWidth = pad.offsetWidth * ratio, padHeight = pad.offsetHeight * ratio;
      var beside = Math.min((width - padWidth) / kWidth, height / kHeight) >
          Math.min(width / kWidth, (height - padHeight) / kHeight);
      pad.classList.toggle('beside', beside);
      if (beside) {
        width = Math.max(0, width - padWidth);
      } else {
        height = Math.max(0, height - padHeight);
      }
    }
    var scale = Math.min(width / kWidth, height / kHeight);
    var shrunk = scale < 1;
    if (!shrunk && ratio < 2) scale = Math.floor(scale);
    var w = Math.floor(kWidth * scale), h = Math.floor(kHeight * scale);
    area = {x: Math.floor((width - w) / 2), y: Math.floor((height - h) / 2), width: w, height: h,
            ratio: ratio};
    canvas.style.width = w / ratio + 'px';
    canvas.style.height = h / ratio + 'px';
    canvas.style.left = area.x / ratio + 'px';
    canvas.style.top = area.y / ratio + 'px';
    canvas.classList.toggle('smooth', shrunk);
    placeCover();
  }

  // While a practice is on and the graphics screen is on the canvas, the cover hides its readouts,
  // each edge on the device pixel nearest to the picture's edge there. Called wherever the
  // picture or its place changes, in the same task, so that it is never a frame behind.
  function placeCover() {
    cover.hidden = !(practising && canvas.height === kHeight);
    readouts.forEach(function(box, i) {
      var edges = box.map(function(pixel, j) {  // in CSS pixels from the stage's corner
        return (j % 2 ? area.y + Math.round(pixel * area.height / kHeight) :
                        area.x + Math.round(pixel * area.width / kWidth)) / area.ratio;
      });
      cover.children[i].style.cssText = 'left:' + edges[0] + 'px;top:' + edges[1] + 'px;width:' +
          (edges[2] - edges[0]) + 'px;height:' + (edges[3] - edges[1]) + 'px';
    });
  }

  // A change of devicePixelRatio alone (the window moved to another screen) fires no resize.
  function watchRatio() {
    var query = matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    query.addEventListener('change', function() {
      fit();
      watchRatio();
    }, {once: true});
  }

  function onKey(event) {
    if (!ready || event.isComposing) return;
    var released = event.type === 'keyup';
    // Keys pressed on the page's own controls stay theirs.
    var target = event.target;
    if (!released && target !== canvas && target.closest &&
        target.closest('button, input, select, a')) {
      return;
    }
    if (event.key === 'Tab' && !entering) return;
    stringToUTF8(event.key || '', _osc_key_text(0), kKeyTextSize);
    stringToUTF8(event.code || '', _osc_key_text(1), kKeyTextSize);
    var altGraph = event.getModifierState && event.getModifierState('AltGraph');
    var result = _osc_key((event.ctrlKey ? kKeyCtrl : 0) | (event.altKey ? kKeyAlt : 0) |
                          (event.shiftKey ? kKeyShift : 0) | (event.metaKey ? kKeyMeta : 0) |
                          (altGraph ? kKeyAltGraph : 0) | (released ? kKeyReleased : 0));
    if (result & kKeyPreventDefault) event.preventDefault();
    if (result & kKeyRefused) refuseKey();
    if (result & kKeyTyped) {
      untyped = false;
      if (wake) wake();
    }
  }

  // A tap or a click on the picture: the key of the key box under it or, for a finger, of the
  // nearest box within half a touch target of the point, so that even the smallest box is hit
  // over kTouchTarget CSS pixels each way at the picture's scale. The point goes to the program
  // as fractions of the picture's size; the slack is in the picture's pixels.
  function onPointer(event) {
    if (!ready || !event.isPrimary || event.button !== 0) return;
    // A tap on the help's page turns it.
    if (!helpKeys.hidden) {
      event.preventDefault();
      pressKey('PageDown');
      return;
    }
    var box = canvas.getBoundingClientRect();
    var cssPerPixel = Math.min(box.width / canvas.width, box.height / canvas.height);
    var slack = event.pointerType === 'mouse' ? 0 :
        Math.max(0, Math.ceil(kTouchTarget / 2 / cssPerPixel));
    var tapped = _osc_tap((event.clientX - box.left) / box.width,
                          (event.clientY - box.top) / box.height, slack);
    event.preventDefault();
    canvas.focus({preventScroll: true});
    if (tapped === 2) {
      refuseKey();
    } else if (tapped) {
      untyped = true;
      if (wake) wake();
    }
  }

  // A button of the page that is a key: its data-key, a KeyboardEvent.key, goes to the program
  // as that key's press would. The keyboard's focus goes back to the picture.
  function onKeyButton(event) {
    var button = event.target.closest('button[data-key]');
    if (button && ready) pressKey(button.dataset.key);
  }

  function pressKey(key) {
    stringToUTF8(key, _osc_key_text(0), kKeyTextSize);
    stringToUTF8('', _osc_key_text(1), kKeyTextSize);
    var typed = _osc_key(0) & kKeyTyped;
    canvas.focus({preventScroll: true});
    if (typed) {
      untyped = true;
      if (wake) wake();
    }
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else {
      document.documentElement.requestFullscreen().catch(function() {});
    }
    canvas.focus({preventScroll: true});
  }

  // A link to this page that types again every key of the run so far; during a practice, the
  // practice's link, which gives the same signal and does not show its values.
  function copyLink() {
    share(pageLink(practising ? '?practica=' + UTF8ToString(_osc_practice_code()) :
                                '?keys=' + encodeURIComponent(UTF8ToString(_osc_played()))),
          linkText, linkOut);
  }

  function pageLink(query) {
    return location.href.split(/[?#]/)[0] + query;
  }

  // Shows the link in `out` (and its paragraph) and copies it, the session's giving the focus back
  // to the picture; where the clipboard is refused, selects it for the user to copy. `text` says
  // which.
  function share(link, text, out) {
    out.value = link;
    out.hidden = out.parentNode.hidden = false;
    var written = navigator.clipboard ? navigator.clipboard.writeText(link) :
                                        Promise.reject();
    written.then(function() {
      text.textContent = 'Enlace copiado:';
      if (out === linkOut) canvas.focus({preventScroll: true});
    }, function() {
      text.textContent = 'Copie este enlace:';
      out.focus();
      out.select();
    });
  }

  // The frequency or the amplitude of the answer or of the teacher's form, in hertz or volts: the
  // decimal typed, with a point or a comma, times the power of ten that is its unit's value (the
  // nearest double to that decimal); NaN where it is not one.
  function typed(form, name) {
    var parts = /^\s*(\d*)[.,]?(\d*)\s*$/.exec(byId(form + '-' + name).value);
    if (!parts || !(parts[1] + parts[2])) return NaN;
    return Number(parts[1] + parts[2] + 'e' +
                  (byId(form + '-' + name + '-unit').value - parts[2].length));
  }

  function refuseKey() {
    practiceNote.textContent =
        'Durante la práctica, F y T no cambian la señal: mídala en la pantalla.';
  }

  // The answer's two values, each judged on its own; both right end the practice.
  function checkAnswer(event) {
    event.preventDefault();
    if (!practising) return;
    var said = [], right = 0, judged = 0;
    ['frequency', 'amplitude'].forEach(function(name, quantity) {
      if (!byId('answer-' + name).value.trim()) return;
      var value = typed('answer', name);
      var verdict = isNaN(value) ? 'escriba un número' :
          ['Demasiado baja', 'Correcto', 'Demasiado alta'][_osc_practice_check(quantity, value) + 1];
      judged |= !isNaN(value);
      right += verdict === 'Correcto';
      said.push((quantity ? 'Tensión: ' : 'Frecuencia: ') + verdict);
    });
    tries += judged;
    var told = (said.join('. ') || 'Escriba la frecuencia, la tensión o las dos') + '. Intentos: ' +
        tries + '.';
    if (right === 2) {
      _osc_practice_finish();
      told += ' Práctica terminada: las lecturas de la pantalla se ven ya.';
    }
    practiceNote.textContent = told;
  }

  // The teacher's form: a practice's link, or why its values cannot make one.
  function makePractice(event) {
    event.preventDefault();
    if (!loaded) return;
    var drawn = byId('make-random').checked;
    var frequency = drawn ? 0 : typed('make', 'frequency');
    var amplitude = drawn ? 0 : typed('make', 'amplitude');
    var setting = function(name) {
      return Number(byId('make-' + name).value);
    };
    // The program's answer is a code, or why there is none, which has spaces as no code has.
    var made = isNaN(frequency + amplitude) ?
        'Escriba la frecuencia y la tensión, o marque «Al azar».' :
        UTF8ToString(_osc_practice_make(frequency, amplitude, setting('tolerance'),
                                        setting('volts'), setting('time')));
    makeOut.hidden = / /.test(made);
    if (makeOut.hidden) {
      makeText.textContent = made;
    } else {
      share(pageLink('?practica=' + made), makeText, makeOut);
    }
  }

  // osciloscopio-YYYYMMDD-HHMMSS.png, in local time, as the window names its pictures.
  function pictureName(now) {
    var two = function(n) {
      return (n < 10 ? '0' : '') + n;
    };
    return 'osciloscopio-' + now.getFullYear() + two(now.getMonth() + 1) + two(now.getDate()) +
        '-' + two(now.getHours()) + two(now.getMinutes()) + two(now.getSeconds()) + '.png';
  }

  watchRatio();
  // The observer's first call, before the first paint, fits the picture; fitting it now would lay
  // the page out before the program's first frame.
  new ResizeObserver(fit).observe(stage);
  document.addEventListener('keydown', onKey);
  document.addEventListener('keyup', onKey);
  canvas.addEventListener('pointerdown', onPointer);
  pad.addEventListener('click', onKeyButton);
  helpKeys.addEventListener('click', onKeyButton);
  byId('help').addEventListener('click', onKeyButton);
  byId('full').addEventListener('click', toggleFullScreen);
  byId('full').hidden = !document.fullscreenEnabled;
  byId('save').addEventListener('click', function() {
    if (ready) _osc_save();
    canvas.focus({preventScroll: true});
  });
  byId('link').addEventListener('click', copyLink);
  answer.addEventListener('submit', checkAnswer);
  byId('solution').addEventListener('click', function() {
    if (!practising) return;
    _osc_practice_finish();
    practiceNote.textContent = 'Práctica terminada: la solución está en las lecturas de la pantalla.';
  });
  // A new signal: a random practice draws one at each load.
  byId('another').addEventListener('click', function() {
    location.reload();
  });
  byId('maker').addEventListener('click', function(event) {
    make.hidden = !make.hidden;
    event.target.setAttribute('aria-expanded', !make.hidden);
  });
  make.addEventListener('submit', makePractice);
  // The teacher's form has the answer's fields of the signal, as its own.
  var signal = byId('answer-fields').cloneNode(true);
  signal.id = 'make-signal';
  signal.querySelectorAll('[id]').forEach(function(element) {
    element.id = element.id.replace('answer', 'make');
  });
  byId('make-random').closest('p').prepend(signal);
  byId('make-random').addEventListener('change', function(event) {
    signal.disabled = event.target.checked;
  });
  for (var name in kLabels) {
    ('la de siempre,' + kLabels[name]).split(',').forEach(function(label, index) {
      byId('make-' + name).add(new Option(label, index - 1));
    });
  }
  again.addEventListener('click', function() {
    if (restart) restart();
  });
  // In a frame of another page the keyboard stays with that page until the picture is clicked or
  // tapped; a frame of another origin may not be asked about its top, hence the catch.
  var topLevel = true;
  try {
    topLevel = window.self === window.top;
  } catch (error) {
    topLevel = false;
  }
  // The keyboard's focus goes to the picture once the program has drawn its first frame: focusing
  // earlier would lay the page out before that frame, which waits for it. A first run that ended
  // has put the focus on its button already.
  Module['postRun'] = function() {
    if (topLevel && document.activeElement === document.body) canvas.focus();
  };

  // Served over http(s) as a folder's index, the page is the site's (build/web/site): an app to
  // install that opens with no network, with its manifest and its worker (sw.js) beside it. Under
  // any other name, and from a file, it asks for nothing but itself. A failure leaves the page as
  // it is.
  if (/^https?:$/.test(location.protocol) && /\/(index\.html)?$/.test(location.pathname) &&
      navigator.serviceWorker) {
    var manifest = document.createElement('link');
    manifest.rel = 'manifest';
    manifest.href = 'manifest.webmanifest';
    document.head.appendChild(manifest);
    navigator.serviceWorker.register('sw.js').catch(function() {});
  }

  // The WebAssembly module is in this file as a data: URL, which emscripten would fetch(): the
  // page asks nothing of the network, and its security policy forbids it, so the bytes are
  // decoded here instead, by the browser's own decoder where it has one. The module is compiled
  // and started at once, its functions compiled as they are first called: the program draws its
  // first frame within this script, before the page is first laid out and painted, rather than
  // after them.
  Module['instantiateWasm'] = function(imports, receiveInstance) {
    var bytes = Uint8Array.fromBase64 ?
        Uint8Array.fromBase64(wasmBinaryFile.slice(dataURIPrefix.length)) :
        tryParseAsDataURI(wasmBinaryFile);
    try {
      var module = new WebAssembly.Module(bytes);
      receiveInstance(new WebAssembly.Instance(module, imports), module);
    } catch (error) {
      abort(error);
    }
    return {};
  };
  Module['onRuntimeInitialized'] = function() {
    loaded = ready = true;
  };
  Module['onAbort'] = function() {
    ready = false;
    endedText.textContent = 'El programa se ha detenido por un fallo interno. Recargue la página.';
    again.hidden = true;
    endedBox.hidden = false;
  };

  return {
    show: function(bytes, width, height) {
      if (canvas.width !== width) canvas.width = width;
      if (canvas.height !== height) canvas.height = height;
      context.putImageData(new ImageData(bytes, width, height), 0, 0);
      placeCover();
    },

    // The screen in words, for screen readers; while a number is asked for after a tap, the
    // page's number keys.
    say: function(text, typing) {
      words.textContent = text;
      entering = typing;
      var hidden = !(entering && (untyped || coarse.matches));
      if (pad.hidden !== hidden) {
        pad.hidden = hidden;
        fit();
      }
    },

    // The picture on the canvas, unscaled, as a PNG file for the browser to download; the
    // readouts that the cover hides are blank cells there, black as a cell's background, painted
    // on the canvas only while the file is made, in this task, so that no frame shows them.
    save: function() {
      var shown = !cover.hidden && context.getImageData(0, 0, canvas.width, canvas.height);
      context.fillStyle = '#000';
      readouts.forEach(function(box) {
        if (shown) context.fillRect(box[0], box[1], box[2] - box[0], box[3] - box[1]);
      });
      var link = document.createElement('a');
      link.download = pictureName(new Date());
      link.href = canvas.toDataURL('image/png');
      if (shown) context.putImageData(shown, 0, 0);
      link.click();
    },

    sleep: function(milliseconds, untilKey, wakeUp) {
      var timer = null;
      var done = function() {
        if (timer !== null) clearTimeout(timer);
        wake = null;
        wakeUp();
      };
      if (milliseconds >= 0) timer = setTimeout(done, milliseconds);
      wake = untilKey ? done : null;
    },

    // The closing notice stays on the canvas; the page says the run is over and offers another.
    ended: function(message) {
      endedText.textContent = message ?
          'El programa se ha detenido: ' + message + '.' : 'El programa ha terminado.';
      pad.hidden = true;
      helpKeys.hidden = true;
      fit();
      endedBox.hidden = false;
      // A run that a link's keys ended takes no keyboard from the page around a frame.
      if (topLevel || document.hasFocus()) again.focus();
    },

    waitForRestart: function(wakeUp) {
      restart = function() {
        restart = null;
        endedBox.hidden = true;
        // The link of the run that ended is not this one's.
        linkNote.hidden = true;
        canvas.focus();
        wakeUp();
      };
    },

    // The buttons that turn the help's pages show while they are shown.
    helpShown: function(shown) {
      helpKeys.hidden = !shown;
    },

    // A practice is on (before the first frame of each run it is on in), or over: the answer's
    // form shows from its start, says its tolerance and, once it is over, offers another signal
    // if the link's is `drawn` at random. `cells` are the readouts' text cells of 8 x 16 pixels,
    // from 1: row, first and last column of the frequency's, then of the amplitude's.
    practice: function(on, tolerance, drawn, cells) {
      readouts = [0, 3].map(function(i) {
        return [(cells[i + 1] - 1) * 8, (cells[i] - 1) * 16, cells[i + 2] * 8, cells[i] * 16];
      });
      byId('answer-margin').textContent = tolerance;
      answer.hidden = false;
      practising = on;
      byId('answer-fields').disabled = byId('check').hidden = byId('solution').hidden = !on;
      byId('another').hidden = on || !drawn;
      placeCover();
    },

    // On a touch screen (no keyboard, most likely), the help tells of taps.
    touch: function() {
      return coarse.matches;
    },

    // A link whose keys cannot be read starts nothing: the page shows why.
    refuse: function(message) {
      ready = false;
      stage.hidden = true;
      byId('controls').hidden = true;
      refused.textContent = message;
      refused.hidden = false;
    },
  };
})();
