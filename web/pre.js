// Runs before the game's code. Copies the save folder to IndexedDB whenever the game
// says a write is durable; one copy at a time, and one more if writes came meanwhile.
(function () {
  var busy = false, again = false, failed = false;
  function sync() {
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      failed = !!err;
      if (err) console.error('sportpark: cannot save progress: ' + err);
      if (again) { again = false; sync(); }
    });
  }
  Module.syncSave = sync;
  // Whether everything the game has written is in IndexedDB: no copy running or waiting, and
  // the last one worked. A tab killed now loses nothing.
  Module.saveSettled = function () { return !busy && !again && !failed; };
})();
