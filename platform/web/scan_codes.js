'use strict';
// A key as the keyboard controller delivers it in scan-code set 1: its make
// code (the break code adds 80h), with E0h first for the extended keys.
// Keys are named by KeyboardEvent.code, which names the key's place on the
// keyboard whatever its layout, as scan codes do.
const setOneKeys = (() => {
  const keys = new Map();
  const row = (names, first) => names.forEach((name, i) => keys.set(name, {code: first + i}));
  // Letters and digits follow the keyboard's rows, not the alphabet.
  row([...'1234567890'].map(digit => 'Digit' + digit), 0x02);
  row([...'QWERTYUIOP'].map(letter => 'Key' + letter), 0x10);
  row([...'ASDFGHJKL'].map(letter => 'Key' + letter), 0x1E);
  row([...'ZXCVBNM'].map(letter => 'Key' + letter), 0x2C);
  row(['F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10'], 0x3B);
  row(['Numpad7', 'Numpad8', 'Numpad9', 'NumpadSubtract', 'Numpad4', 'Numpad5', 'Numpad6',
       'NumpadAdd', 'Numpad1', 'Numpad2', 'Numpad3', 'Numpad0', 'NumpadDecimal'], 0x47);
  const single = {
    Escape: 0x01, Minus: 0x0C, Equal: 0x0D, Backspace: 0x0E, Tab: 0x0F, BracketLeft: 0x1A,
    BracketRight: 0x1B, Enter: 0x1C, ControlLeft: 0x1D, Semicolon: 0x27, Quote: 0x28,
    Backquote: 0x29, ShiftLeft: 0x2A, Backslash: 0x2B, Comma: 0x33, Period: 0x34, Slash: 0x35,
    ShiftRight: 0x36, NumpadMultiply: 0x37, AltLeft: 0x38, Space: 0x39, CapsLock: 0x3A,
    NumLock: 0x45, ScrollLock: 0x46, IntlBackslash: 0x56, F11: 0x57, F12: 0x58,
  };
  const extended = {
    NumpadEnter: 0x1C, ControlRight: 0x1D, NumpadDivide: 0x35, AltRight: 0x38, Home: 0x47,
    ArrowUp: 0x48, PageUp: 0x49, ArrowLeft: 0x4B, ArrowRight: 0x4D, End: 0x4F, ArrowDown: 0x50,
    PageDown: 0x51, Insert: 0x52, Delete: 0x53, MetaLeft: 0x5B, MetaRight: 0x5C,
    ContextMenu: 0x5D,
  };
  for (const [name, code] of Object.entries(single)) keys.set(name, {code});
  for (const [name, code] of Object.entries(extended)) keys.set(name, {code, extended: true});
  return keys;
})();

// The bytes one key event puts on the data port, in order; none for a key
// that set 1 does not have.
function setOneBytes(code, down) {
  const key = setOneKeys.get(code);
  if (key === undefined) return [];
  const last = down ? key.code : key.code | 0x80;
  return key.extended ? [0xE0, last] : [last];
}
