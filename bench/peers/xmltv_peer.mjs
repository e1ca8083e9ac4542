// Times @iptv/xmltv on an XMLTV file (text already in memory).
// usage: node xmltv_peer.mjs FILE   -> channels=N programmes=M parse_ms=X peak_rss_mb=Y
import { readFileSync } from 'node:fs';
import { parseXmltv } from '@iptv/xmltv';

const text = readFileSync(process.argv[2], 'utf8');
const start = process.hrtime.bigint();
const guide = parseXmltv(text);
const ms = Number(process.hrtime.bigint() - start) / 1e6;
console.log(`channels=${(guide.channels || []).length} programmes=${(guide.programmes || []).length} parse_ms=${ms.toFixed(2)} peak_rss_mb=${(process.resourceUsage().maxRSS / 1024).toFixed(1)}`);
