// Script functions the game's C code calls from its own script snippets (SDL's sound in the page
// resumes its audio context and calls back into the game with these), which the link keeps only
// when something asks for them: this entry asks.
mergeInto(LibraryManager.library, {
  roadtest_keep_sdl_js__deps: ['$autoResumeAudioContext', '$dynCall'],
  roadtest_keep_sdl_js: function () {},
});
