// Parses an HLS playlist with the hls-parser package and prints every URI it holds as JSON:
//   node check_hls.js FILE
//   {"master":true,"uris":[...]}            (variants, renditions, i-frame and session-key URIs)
//   {"master":false,"uris":[...],"segments":N} (segments, their keys and init maps)
// Exits 1 with the parser's message when the text is not a valid playlist.
'use strict';
const fs = require('fs');
const HLS = require('hls-parser');

let playlist;
try {
  playlist = HLS.parse(fs.readFileSync(process.argv[2], 'utf8'));
} catch (e) {
  process.stderr.write('parse error: ' + e.message + '\n');
  process.exit(1);
}
const uris = [];
if (playlist.isMasterPlaylist) {
  for (const v of playlist.variants) {
    uris.push(v.uri);
    for (const group of [v.audio, v.video, v.subtitles])
      for (const r of group || [])
        if (r.uri) uris.push(r.uri);
  }
  for (const k of playlist.sessionKeyList || []) if (k.uri) uris.push(k.uri);
  process.stdout.write(JSON.stringify({ master: true, uris: [...new Set(uris)] }) + '\n');
} else {
  for (const s of playlist.segments) {
    uris.push(s.uri);
    if (s.key && s.key.uri) uris.push(s.key.uri);
    if (s.map && s.map.uri) uris.push(s.map.uri);
  }
  process.stdout.write(JSON.stringify({ master: false, uris: [...new Set(uris)], segments: playlist.segments.length }) + '\n');
}
