#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace frontends {

// What the web front-end needs of the page around it: the canvas, the screen in words, saving the
// picture, sleeping, the time. The page of the browser build (main.cpp with library.js) is one;
// the tests put in one of their own.
class Page {
 public:
  virtual ~Page() = default;

  // Puts a picture on the canvas: RGBA bytes, row by row, at width x height.
  virtual void Show(const std::vector<std::uint8_t>& rgba, int width, int height) = 0;

  // The screen in words (ScreenInWords), for the page's screen reader region, and whether a
  // number is being typed, for the page's own number keys. Said again only when it changed.
  virtual void Say(const std::string& words, bool entering) = 0;

  // Saves the picture on the canvas as a file.
  virtual void SaveScreen() = 0;

  // Sleeps until `milliseconds` have passed (negative: for as long as it takes) or, when
  // `until_key`, until a key has been typed. Nothing runs meanwhile: the browser is idle.
  virtual void Sleep(double milliseconds, bool until_key) = 0;

  // Milliseconds since some fixed moment, never going back.
  virtual double Now() = 0;

  // Whether the page is on a touch screen, whose help tells taps for the keys it lacks.
  virtual bool Touch() = 0;

  // The help's pages are shown from now on (true) or no more (false), for the page's buttons
  // that turn them.
  virtual void HelpShown(bool shown) = 0;
};

}  // namespace frontends
