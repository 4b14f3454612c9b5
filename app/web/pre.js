// Runs before the game's main in the page and in node. The store lives in /data: in a page, the
// browser's IndexedDB (IDBFS), read back before main starts and written after every frame that
// committed; in node, a host folder when ROADTEST_NODE_DATA names one (NODEFS), else memory.
// When the game ends the page learns its exit code as window.roadtestExit.
// In node the page's files lie beside this script, whatever the working folder; node's fetch does
// not read files, so the code is read here too.
if (typeof window === 'undefined' && typeof require === 'function') {
  Module['locateFile'] = function (path) { return require('path').join(__dirname, path); };
  Module['wasmBinary'] = require('fs').readFileSync(require('path').join(__dirname, 'roadtest.wasm'));
}
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/data');
  if (typeof window === 'undefined') {
    var host = typeof process !== 'undefined' && process.env['ROADTEST_NODE_DATA'];
    if (host) FS.mount(NODEFS, { root: host }, '/data');
    return;
  }
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('roadtest-data');
  FS.syncfs(true, function (err) {
    if (err) console.error('roadtest: the saved game could not be read: ' + err);
    removeRunDependency('roadtest-data');
  });
  // One copy at a time; a commit made while one runs is copied by one more, after it.
  var syncing = false, again = false;
  Module['roadtestSyncData'] = function () {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.error('roadtest: the game could not be saved: ' + err);
      if (again) { again = false; Module['roadtestSyncData'](); return; }
      if (Module['roadtestExitCode'] !== undefined) tellExit(Module['roadtestExitCode']);
    });
  };
  Module['roadtestSyncing'] = function () { return syncing; };
});
// The exit code is told once what the game committed is saved: to the page's own onExit where it
// has one, else as window.roadtestExit.
var pageOnExit = Module['onExit'];
function tellExit(code) {
  if (pageOnExit) pageOnExit(code);
  else window['roadtestExit'] = code;
}
Module['onExit'] = function (code) {
  if (typeof window === 'undefined') return;
  Module['roadtestExitCode'] = code;
  if (!(Module['roadtestSyncing'] && Module['roadtestSyncing']())) tellExit(code);
};
