// Lists where the string literals of scripts stand, as a JavaScript parser
// reads them.
//
//   node string-literals.js ACORN_FOLDER FILE...
//
// Prints one line per FILE: "ok" followed by the byte offsets "start,end" of
// the contents (between the quotes) of each string literal in text order, or
// "error" and the parser's message when FILE is no script. Files are read as
// UTF-8 and parsed as classic scripts, as a browser runs them.
'use strict';

const fs = require('fs');
const acorn = require(process.argv[2]);

// The byte offset of each UTF-16 offset of Text (and of its end).
function byteOffsets(text) {
  const offsets = new Array(text.length + 1);
  let bytes = 0;
  for (let i = 0; i < text.length; ++i) {
    offsets[i] = bytes;
    const code = text.charCodeAt(i);
    if (code < 0x80) bytes += 1;
    else if (code < 0x800) bytes += 2;
    else if (code >= 0xd800 && code < 0xdc00) bytes += 4;
    else if (code >= 0xdc00 && code < 0xe000) bytes += 0;
    else bytes += 3;
  }
  offsets[text.length] = bytes;
  return offsets;
}

for (const file of process.argv.slice(3)) {
  const text = fs.readFileSync(file, 'utf8');
  const strings = [];
  try {
    acorn.parse(text, {
      ecmaVersion: 'latest',
      sourceType: 'script',
      allowHashBang: true,
      onToken: (token) => {
        if (token.type.label === 'string') strings.push([token.start + 1, token.end - 1]);
      },
    });
  } catch (e) {
    console.log('error ' + String(e.message).replace(/\s+/g, ' '));
    continue;
  }
  const offsets = byteOffsets(text);
  console.log(['ok'].concat(strings.map(([s, e]) => offsets[s] + ',' + offsets[e])).join(' '));
}
