// The browsers the page is tested in, each behind the same small interface. launch() gives an
// engine:
//   name               'chromium', 'firefox' or 'webkit'
//   realTouch          whether tap() delivers a touch as a finger does (pointerType 'touch');
//                      where not, tap() dispatches the page's pointer events from the page side
//   open(url, {width, height, scale, touch, mobile})
//                      a fresh session (its own cookies and storage) on a viewport of width x
//                      height CSS pixels at `scale` device pixels each; a touch screen if
//                      `touch`, a phone's browser if `mobile`, where the engine can be one
//   close()
// and a session:
//   goto(url)          loads another page in the session, as open() loaded the first
//   evaluate(fn, arg)  runs fn(arg) in the page and gives its (awaited) result, as playwright does
//   press(key)         a key as playwright names it ('ArrowLeft', 'F1', 'a', 'ñ', 'Control+w')
//   hold(key, presses) the key held down for `presses` keydowns (the first and its repeats),
//                      then let go
//   click(x, y), tap(x, y)
//                      the mouse's click, a finger's tap, at a point of the viewport in CSS pixels
//   clickElement(selector), tapElement(selector)
//                      the same at the centre of the element that a CSS selector finds
//   setViewport(width, height)
//   errors()           what reached the console as an error, and uncaught errors and rejections
//   requests()         the URLs the page asked for, or null where the driver cannot see them
//   close()
export async function launch(name = process.env.OSC_ENGINE ?? 'chromium') {
  const engines = {chromium: './chromium.mjs', firefox: './firefox.mjs', webkit: './webkit.mjs'};
  if (!engines[name]) throw new Error(`no engine called ${name}`);
  return (await import(engines[name])).launch();
}

// The centre of the element a selector finds, in the viewport's CSS pixels.
export async function elementCentre(session, selector) {
  const point = await session.evaluate((s) => {
    const element = document.querySelector(s);
    if (!element) return null;
    element.scrollIntoView({block: 'nearest', inline: 'nearest'});
    const r = element.getBoundingClientRect();
    return {x: r.left + r.width / 2, y: r.top + r.height / 2};
  }, selector);
  if (!point) throw new Error(`nothing on the page matches ${selector}`);
  return point;
}
