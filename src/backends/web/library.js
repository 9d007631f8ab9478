// The web backend's side in the page, as page_bridge.h declares it. Everything here only hands
// over to the page (page/main.js), which the program's module finds as Module.page.
mergeInto(LibraryManager.library, {
  vrandolk_open_canvas: function () {
    return Module.page.openCanvas() ? 0 : -1;
  },
  vrandolk_close_canvas: function () {
    Module.page.closeCanvas();
  },
  vrandolk_toggle_full_screen: function () {
    Module.page.toggleFullScreen();
  },
  vrandolk_put_rows: function (rgba, top, rows) {
    Module.page.putRows(new Uint8ClampedArray(HEAPU8.buffer, rgba, rows * 640 * 4), top, rows);
  },
  vrandolk_next_key_event: function (flags, place, placeSize, meaning, meaningSize) {
    const event = Module.page.keyEvents.shift();
    if (!event) return 0;
    HEAP32[flags >> 2] = event.flags;
    stringToUTF8(event.place, place, placeSize);
    stringToUTF8(event.meaning, meaning, meaningSize);
    return event.kind;
  },
  vrandolk_midi_waiting: function () {
    return Module.page.midiMessages.length > 0 ? 1 : 0;
  },
  vrandolk_read_midi_message: function () {
    return Module.page.midiMessages.shift() | (Module.page.shiftHeld() ? 1 << 24 : 0);
  },
  vrandolk_page_arrived_ms: function () {
    return Module.page.arrivedMs;
  },
  vrandolk_sleep__deps: ['$Asyncify'],
  vrandolk_sleep: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.sleep(ms, wakeUp);
    });
  },
  // A flush waits until the page has written the folder's changes to the browser's storage;
  // a refusal for space is a full disk.
  fd_sync__deps: ['$Asyncify'],
  fd_sync__sig: 'ii',
  fd_sync: function (fd) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.flush().then(function (error) {
        wakeUp(error === 'ENOSPC' ? {{{ cDefine('ENOSPC') }}} : error ? {{{ cDefine('EIO') }}} : 0);
      });
    });
  },
  vrandolk_tone: function (atMs, hz) {
    Module.page.tone(atMs, hz);
  },
  vrandolk_console_line: function (text, isError) {
    Module.page.consoleLine(UTF8ToString(text), isError !== 0);
  },
  vrandolk_announce: function (text, quietMs) {
    Module.page.announce(UTF8ToString(text), quietMs);
  },
  vrandolk_ended: function (exitCode) {
    Module.page.ended(exitCode);
  },
});
