// Entry of tafu-dialogues.js: the line tables.
window.TAFU_DIALOGUES = window.TAFU_DIALOGUES || {};
