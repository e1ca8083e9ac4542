// A DNS-SD responder for the discovery tests, run inside a network namespace.
// usage: node mdns_responder.js <config.json> <interface-address>
// config: {"services":[{"type","instance","host","address","port","txt":[..],
//          "additionals":bool, "fromQuery":N}]}
// A service answers PTR questions from the N-th question for its type on (default 1);
// with "additionals" its SRV, TXT and A records ride along with the PTR answer,
// otherwise they are answered only when asked for. Queries from a port other than 5353
// get unicast answers. Every question is logged as a JSON line on stdout.
'use strict';
const fs = require('fs');
const path = require('path');
const peers = path.join(__dirname, '..', '..', 'peers', 'node_modules');
const mdnsFactory = require(path.join(peers, 'multicast-dns'));

const config = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const iface = process.argv[3];
const mdns = mdnsFactory({ interface: iface, bind: '0.0.0.0', loopback: false });
const ptrQuestions = {};

const full = (s) => `${s.instance}.${s.type}`;
const lower = (n) => n.toLowerCase();
const srv = (s) => ({ name: full(s), type: 'SRV', ttl: 120, flush: true,
  data: { port: s.port, target: s.host, priority: 0, weight: 0 } });
const txt = (s) => ({ name: full(s), type: 'TXT', ttl: 4500, flush: true, data: s.txt || [] });
const a = (s) => ({ name: s.host, type: 'A', ttl: 120, flush: true, data: s.address });

mdns.on('query', (query, rinfo) => {
  const answers = [];
  const additionals = [];
  for (const q of query.questions) {
    const qu = q.class === 'UNKNOWN_32769' || q.class === 32769;
    let count = 0;
    if (q.type === 'PTR') count = ptrQuestions[lower(q.name)] = (ptrQuestions[lower(q.name)] || 0) + 1;
    console.log(JSON.stringify({ event: 'question', name: q.name, type: q.type, qu, port: rinfo.port, count }));
    for (const s of config.services) {
      if (q.type === 'PTR' && lower(q.name) === lower(s.type) && count >= (s.fromQuery || 1)) {
        answers.push({ name: s.type, type: 'PTR', ttl: 4500, data: full(s) });
        if (s.additionals) additionals.push(srv(s), txt(s), a(s));
      } else if (q.type === 'SRV' && lower(q.name) === lower(full(s))) {
        answers.push(srv(s));
      } else if (q.type === 'TXT' && lower(q.name) === lower(full(s))) {
        answers.push(txt(s));
      } else if (q.type === 'A' && lower(q.name) === lower(s.host)) {
        answers.push(a(s));
      }
    }
  }
  if (answers.length === 0) return;
  const response = { answers, additionals };
  if (rinfo.port !== 5353) mdns.respond(response, { port: rinfo.port, address: rinfo.address });
  else mdns.respond(response);
});
mdns.on('ready', () => console.log(JSON.stringify({ event: 'ready' })));
mdns.on('error', (e) => { console.log(JSON.stringify({ event: 'error', message: String(e) })); process.exit(1); });
process.on('SIGTERM', () => { mdns.destroy(); process.exit(0); });
