// Runs before the game's code. Copies the save folder to IndexedDB whenever the game
// says a write is durable; one copy at a time, and one more if writes came meanwhile.
Module.syncSave = (function () {
  var busy = false, again = false;
  function sync() {
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) console.error('sportpark: cannot save progress: ' + err);
      if (again) { again = false; sync(); }
    });
  }
  return sync;
})();
