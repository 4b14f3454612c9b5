// Script functions the game's C code calls from its own script snippets (SDL's sound in the page
// resumes its audio context and calls back into the game with these), which the link keeps only
// when something asks for them: this entry asks.
mergeInto(LibraryManager.library, {
  roadtest_keep_sdl_js__deps: ['$autoResumeAudioContext', '$dynCall'],
  roadtest_keep_sdl_js: function () {},

  // The sound starts on the player's first key, click or touch, as browsers ask. The game may
  // end (and close its sound) while that resume is still pending: the resume then fails with
  // nothing left to play, which is no error of the page's.
  $autoResumeAudioContext__deps: ['$listenOnce'],
  $autoResumeAudioContext: function (ctx, elements) {
    if (!elements) {
      elements = [document, document.getElementById('canvas')];
    }
    ['keydown', 'mousedown', 'touchstart'].forEach(function (event) {
      elements.forEach(function (element) {
        if (element) {
          listenOnce(element, event, function () {
            if (ctx.state === 'suspended') {
              ctx.resume().catch(function () {
                if (ctx.state !== 'closed') throw new Error('the sound could not start');
              });
            }
          });
        }
      });
    });
  },
});
