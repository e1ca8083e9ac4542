// Times m3u-parser-generator on a playlist file (text already in memory).
// usage: node m3u_peer.mjs FILE   -> entries=N parse_ms=X peak_rss_mb=Y
import { readFileSync } from 'node:fs';
import { M3uParser } from 'm3u-parser-generator';

const text = readFileSync(process.argv[2], 'utf8');
const start = process.hrtime.bigint();
const playlist = new M3uParser().parse(text);
const ms = Number(process.hrtime.bigint() - start) / 1e6;
console.log(`entries=${playlist.medias.length} parse_ms=${ms.toFixed(2)} peak_rss_mb=${(process.resourceUsage().maxRSS / 1024).toFixed(1)}`);
