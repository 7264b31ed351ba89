// What the program of the web page calls in the page (main.cpp declares them); each hands over
// to OscPage, the page's own script (page.js). The two sleeps are asynchronous imports: Asyncify
// puts the program's stack aside until OscPage wakes it.
mergeInto(LibraryManager.library, {
  osc_page_show: function(rgba, width, height) {
    OscPage.show(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
  },

  osc_page_say: function(words, entering) {
    OscPage.say(UTF8ToString(words), entering !== 0);
  },

  osc_page_save: function() {
    OscPage.save();
  },

  osc_page_sleep: function(milliseconds, untilKey) {
    return Asyncify.handleSleep(function(wakeUp) {
      OscPage.sleep(milliseconds, untilKey !== 0, wakeUp);
    });
  },

  osc_page_wait_restart: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      OscPage.waitForRestart(wakeUp);
    });
  },

  // Writes location.search into the buffer (size bytes with the final 0); returns its length.
  osc_page_query: function(buffer, size) {
    var query = location.search;
    if (size > 0) stringToUTF8(query, buffer, size);
    return lengthBytesUTF8(query);
  },

  osc_page_refuse: function(message) {
    OscPage.refuse(UTF8ToString(message));
  },

  osc_page_ended: function(message) {
    OscPage.ended(UTF8ToString(message));
  },

  osc_page_touch: function() {
    return OscPage.touch() ? 1 : 0;
  },

  osc_page_help_shown: function(shown) {
    OscPage.helpShown(shown !== 0);
  },

  osc_page_practice: function(on, tolerance, drawn, cells) {
    OscPage.practice(on !== 0, tolerance, drawn !== 0, HEAP32.subarray(cells >> 2, (cells >> 2) + 6));
  },

  // A random 32-bit seed for a practice's signal drawn at random.
  osc_page_random: function() {
    return crypto.getRandomValues(new Uint32Array(1))[0];
  },
});
