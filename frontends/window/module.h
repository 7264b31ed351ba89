#pragma once

// The seam between the program and the window's module (lib/osciloscopio/window.so), which the
// program loads only when the window is chosen, so that a headless or terminal run maps none of
// the desktop's libraries. The module takes nothing from the program: it exports one C entry
// point, OSC_WINDOW_MODULE_ENTRY, that gives this table; everything crosses it as arguments and
// values of C types, and no exception crosses it. The program refuses a table of another version.
// Every call but `available`, `open` and `close` fills an OscWindowOutcome.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Changed whenever anything of this header changes.
#define OSC_WINDOW_MODULE_VERSION 1
// The entry point: `const OscWindowModule* osc_window_module(void)`.
#define OSC_WINDOW_MODULE_ENTRY "osc_window_module"

#define OSC_WINDOW_WIDTH 640  // the graphics screen, one palette index 0..15 a pixel
#define OSC_WINDOW_HEIGHT 480
#define OSC_WINDOW_COLUMNS 80  // the text screen
#define OSC_WINDOW_ROWS 25
#define OSC_WINDOW_KEY_SIZE 16  // the longest key string and then some
#define OSC_WINDOW_MESSAGE_SIZE 4096

// OscWindowFrame's mode.
#define OSC_WINDOW_TEXT_MODE 0
#define OSC_WINDOW_GRAPHICS_MODE 1

// The text screen: each cell's code page 437 character and attribute, row by row; the cursor's
// row and column count from 1.
typedef struct OscWindowText {
  uint8_t cells[OSC_WINDOW_ROWS * OSC_WINDOW_COLUMNS][2];
  int32_t cursor_visible;
  int32_t cursor_row;
  int32_t cursor_column;
} OscWindowText;

// A box of the graphics screen that a click or a tap types the key of.
typedef struct OscWindowKeyBox {
  int32_t x, y, width, height;
  const char* key;
  size_t key_length;
} OscWindowKeyBox;

// The screen the window shows: `pixels` (OSC_WINDOW_WIDTH x OSC_WINDOW_HEIGHT, row by row) in
// graphics mode, `text` in text mode, null for the other. Read during the call only.
typedef struct OscWindowFrame {
  int32_t mode;
  const uint8_t* pixels;
  const OscWindowText* text;
  const OscWindowKeyBox* key_boxes;
  size_t key_box_count;
} OscWindowFrame;

typedef struct OscWindowSettings {
  int32_t scale;  // N times 640 x 480; 0: the largest that fits
  int32_t fullscreen;
  // The program's, readable once an end signal has come: the window's waits watch it.
  int32_t wake_fd;
} OscWindowSettings;

// OscWindowOutcome's kind.
#define OSC_WINDOW_DONE 0          // the call did what it does
#define OSC_WINDOW_CLOSED 1        // the close button, or another client destroyed the window
#define OSC_WINDOW_DISPLAY_LOST 2  // the display's connection went: `message` says so
#define OSC_WINDOW_WOKEN 3         // wake_fd became readable: an end signal has come
#define OSC_WINDOW_FAILED 4        // `message` says why, or `error` is the services' error number

typedef struct OscWindowOutcome {
  int32_t kind;
  int32_t exit_status;  // of OSC_WINDOW_CLOSED and OSC_WINDOW_DISPLAY_LOST
  // Of OSC_WINDOW_FAILED; of a command run, the number its start failed with (0: it ran).
  int32_t error;
  int32_t key_length;  // of read_key: 0 when no key came
  char key[OSC_WINDOW_KEY_SIZE];
  char message[OSC_WINDOW_MESSAGE_SIZE];  // UTF-8, ended by a zero byte
} OscWindowOutcome;

typedef struct OscWindow OscWindow;

// `changed` is the screen when it differs from the one last given (its picture or its key boxes),
// else null.
typedef struct OscWindowModule {
  uint32_t version;  // OSC_WINDOW_MODULE_VERSION
  uint32_t size;     // sizeof(OscWindowModule)
  // Whether a display answers, so that a window can be opened.
  int (*available)(void);
  // Opens the window, shown with the first frame presented; null with the reason in `outcome`.
  OscWindow* (*open)(const OscWindowSettings* settings, OscWindowOutcome* outcome);
  void (*close)(OscWindow* window);
  void (*present)(OscWindow* window, const OscWindowFrame* changed, OscWindowOutcome* outcome);
  // The next key typed or clicked, if one is waiting; otherwise it shows the screen and sleeps
  // until an event comes.
  void (*read_key)(OscWindow* window, const OscWindowFrame* changed, OscWindowOutcome* outcome);
  // Shows the screen and sleeps until the monotonic clock (CLOCK_MONOTONIC) reads `deadline_ns`,
  // answering the window's events meanwhile.
  void (*wait_until)(OscWindow* window, const OscWindowFrame* changed, int64_t deadline_ns,
                     OscWindowOutcome* outcome);
  // Runs `/bin/sh -c command` on a terminal shown in the window until it ends, with `text` (the
  // program's text screen and cursor) as its screen; `text` is then the text screen as the
  // command left it, however the call ended.
  void (*run_command)(OscWindow* window, const char* command, size_t command_length,
                      const OscWindowFrame* changed, OscWindowText* text,
                      OscWindowOutcome* outcome);
  // The program has ended: shows the screen until a key or the window's close.
  void (*end)(OscWindow* window, const OscWindowFrame* changed, OscWindowOutcome* outcome);
} OscWindowModule;

const OscWindowModule* osc_window_module(void);

#ifdef __cplusplus
}
#endif
