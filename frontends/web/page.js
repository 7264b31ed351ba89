// The page around the program (emscripten's --pre-js): the picture on the canvas, fitted to the
// window; the keyboard's keys for the program; the end of a run and a fresh start. Nothing here
// runs on a timer or on animation frames: the program sleeps until a key or the deadline of its
// wait wakes it, and a frame is put on the canvas only when the program has a new one.
var OscPage = (function() {
  var kWidth = 640, kHeight = 480;  // the 4:3 area, text mode (640 x 400) stretched over it
  var kKeyTextSize = 64;            // the size of each of main.cpp's key_text strings

  var stage = document.getElementById('stage');
  var canvas = document.getElementById('screen');
  var context = canvas.getContext('2d', {alpha: false});
  var endedBox = document.getElementById('ended');
  var endedText = document.getElementById('ended-text');
  var again = document.getElementById('again');
  var refused = document.getElementById('refused');

  var ready = false;     // the program has started: keys can go to it
  var wake = null;       // ends the program's sleep, when a key may end it
  var restart = null;    // starts a fresh run, once a run has ended

  // The picture takes the largest 4:3 area that fits the stage. On a screen of ordinary density
  // its scale is a whole number of device pixels, so that every pixel of the picture is a sharp
  // block of the same size; on a dense screen (2 device pixels a CSS pixel or more: phones,
  // tablets) it fills the area, since blocks a device pixel larger or smaller do not show there.
  // A stage smaller than the picture gets it smoothed, so that lines one pixel wide stay visible.
  // The picture is centred on whole device pixels.
  function fit() {
    var ratio = window.devicePixelRatio || 1;
    var width = stage.clientWidth * ratio, height = stage.clientHeight * ratio;
    var scale = Math.min(width / kWidth, height / kHeight);
    var shrunk = scale < 1;
    if (!shrunk && ratio < 2) scale = Math.floor(scale);
    var w = Math.floor(kWidth * scale), h = Math.floor(kHeight * scale);
    canvas.style.width = w / ratio + 'px';
    canvas.style.height = h / ratio + 'px';
    canvas.style.left = Math.floor((width - w) / 2) / ratio + 'px';
    canvas.style.top = Math.floor((height - h) / 2) / ratio + 'px';
    canvas.classList.toggle('smooth', shrunk);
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
    // Keys for the page's own controls stay theirs.
    var target = event.target;
    if (target !== canvas && target.closest && target.closest('button, input, a')) return;
    stringToUTF8(event.key || '', _osc_key_text(0), kKeyTextSize);
    stringToUTF8(event.code || '', _osc_key_text(1), kKeyTextSize);
    var altGraph = event.getModifierState && event.getModifierState('AltGraph');
    var result = _osc_key((event.ctrlKey ? 1 : 0) | (event.altKey ? 2 : 0) |
                          (event.shiftKey ? 4 : 0) | (event.metaKey ? 8 : 0) |
                          (altGraph ? 16 : 0));
    if (result & 1) event.preventDefault();
    if ((result & 2) && wake) wake();
  }

  fit();
  watchRatio();
  new ResizeObserver(fit).observe(stage);
  document.addEventListener('keydown', onKey);
  again.addEventListener('click', function() {
    if (restart) restart();
  });
  canvas.focus();

  // The WebAssembly module is in this file as a data: URL, which emscripten would fetch(): the
  // page asks nothing of the network, and its security policy forbids it, so the bytes are
  // decoded here instead.
  Module['instantiateWasm'] = function(imports, receiveInstance) {
    WebAssembly.instantiate(tryParseAsDataURI(wasmBinaryFile), imports).then(function(output) {
      receiveInstance(output.instance, output.module);
    }, abort);
    return {};
  };
  Module['onRuntimeInitialized'] = function() {
    ready = true;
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
      endedBox.hidden = false;
      again.focus();
    },

    waitForRestart: function(wakeUp) {
      restart = function() {
        restart = null;
        endedBox.hidden = true;
        canvas.focus();
        wakeUp();
      };
    },

    // A link whose keys cannot be read starts nothing: the page shows why.
    refuse: function(message) {
      ready = false;
      stage.hidden = true;
      refused.textContent = message;
      refused.hidden = false;
    },
  };
})();
