// A fake Chromecast receiver for tests: the castv2 package's TLS Server on 127.0.0.1.
//
//   node fake_chromecast.js --cert CERT --key KEY [--auto-launch] [--launch-delay MS]
//
// Prints one JSON line per event on stdout:
//   {"event":"listening","port":N}
//   {"event":"connection","client":"..."} / {"event":"disconnected","client":"..."}
//   {"event":"message","client":"...","source":"...","destination":"...","namespace":"...","data":"<payload text>"}
//   {"event":"fetched","status":N,"bytes":N,"contentType":"...","body":"<first 4000 chars>"} or {"event":"fetchError",...}
// Reads one JSON command per line on stdin:
//   {"cmd":"send","namespace":"...","source":"...","destination":"...","data":<object or text>}
//   {"cmd":"raw","hex":"..."}                   raw bytes to every client (broken frames)
//   {"cmd":"drop"}                              closes every client connection
//   {"cmd":"fetch","url":"http://127.0.0.1:..."} GETs a URL, as a receiver fetching its media
//   {"cmd":"quit"}
// With --auto-launch a LAUNCH is answered with a RECEIVER_STATUS listing the default media
// receiver (after --launch-delay ms), so tests need not script the launch. With --auto-play a
// LOAD is answered with a MEDIA_STATUS "PLAYING" (media session 1) and GET_STATUS with the same;
// with --fail-load every LOAD is answered with LOAD_FAILED (reason INVALID_PARAMS).
'use strict';
const fs = require('fs');
const http = require('http');
const readline = require('readline');
const castv2 = require('castv2');

const args = process.argv.slice(2);
function opt(name, fallback) {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
}
const autoLaunch = args.includes('--auto-launch');
const launchDelay = parseInt(opt('--launch-delay', '0'), 10);
const autoPlay = args.includes('--auto-play');
const failLoad = args.includes('--fail-load');
let playPosition = 1.25;

function out(obj) { process.stdout.write(JSON.stringify(obj) + '\n'); }

const server = new castv2.Server({ cert: fs.readFileSync(opt('--cert')), key: fs.readFileSync(opt('--key')) });
const clients = new Set();

server.server.on('secureConnection', (socket) => {
  const id = socket.remoteAddress + ':' + socket.remotePort;
  clients.add(id);
  out({ event: 'connection', client: id });
  socket.once('close', () => { clients.delete(id); out({ event: 'disconnected', client: id }); });
  socket.on('error', () => {});
});
server.on('error', (e) => out({ event: 'serverError', message: String(e && e.message) }));

function receiverStatus(requestId) {
  return {
    type: 'RECEIVER_STATUS', requestId: requestId || 0,
    status: {
      applications: [{ appId: 'CC1AD845', displayName: 'Default Media Receiver', sessionId: 'session-1',
                       transportId: 'transport-1', namespaces: [{ name: 'urn:x-cast:com.google.cast.media' }] }],
      volume: { level: 0.5, muted: false },
    },
  };
}

function mediaStatus(requestId) {
  return { type: 'MEDIA_STATUS', requestId: requestId || 0,
           status: [{ mediaSessionId: 1, playerState: 'PLAYING', currentTime: playPosition,
                      media: { duration: 10 }, volume: { level: 1, muted: false } }] };
}

server.on('message', (client, source, destination, ns, data) => {
  out({ event: 'message', client, source, destination, namespace: ns, data: String(data) });
  if ((autoPlay || failLoad) && ns === 'urn:x-cast:com.google.cast.media') {
    let msg = {};
    try { msg = JSON.parse(data); } catch (e) { return; }
    if (failLoad && msg.type === 'LOAD') {
      server.send(client, destination, source, ns,
                  JSON.stringify({ type: 'LOAD_FAILED', requestId: msg.requestId, reason: 'INVALID_PARAMS' }));
      return;
    }
    if (msg.type === 'LOAD' || msg.type === 'GET_STATUS') {
      if (msg.type === 'GET_STATUS') playPosition += 1;
      server.send(client, destination, source, ns, JSON.stringify(mediaStatus(msg.requestId)));
    }
  }
  if (autoLaunch && ns === 'urn:x-cast:com.google.cast.receiver') {
    let msg = {};
    try { msg = JSON.parse(data); } catch (e) { return; }
    if (msg.type === 'LAUNCH') {
      setTimeout(() => {
        if (clients.has(client))
          server.send(client, 'receiver-0', source, ns, JSON.stringify(receiverStatus(msg.requestId)));
      }, launchDelay);
    }
  }
});

function fetchUrl(url) {
  http.get(url, (res) => {
    const chunks = [];
    res.on('data', (c) => chunks.push(c));
    res.on('end', () => {
      const body = Buffer.concat(chunks);
      out({ event: 'fetched', url, status: res.statusCode, bytes: body.length,
            contentType: res.headers['content-type'] || '', body: body.toString('utf8').slice(0, 4000) });
    });
  }).on('error', (e) => out({ event: 'fetchError', url, message: String(e.message) }));
}

readline.createInterface({ input: process.stdin }).on('line', (line) => {
  let cmd;
  try { cmd = JSON.parse(line); } catch (e) { return; }
  if (cmd.cmd === 'send') {
    const data = typeof cmd.data === 'string' ? cmd.data : JSON.stringify(cmd.data);
    for (const c of clients)
      server.send(c, cmd.source || 'receiver-0', cmd.destination || 'sender-0', cmd.namespace, data);
  } else if (cmd.cmd === 'raw') {
    for (const c of clients)
      server.clients[c].socket.write(Buffer.from(cmd.hex, 'hex'));
  } else if (cmd.cmd === 'drop') {
    for (const c of clients)
      server.clients[c].socket.destroy();
  } else if (cmd.cmd === 'fetch') {
    fetchUrl(cmd.url);
  } else if (cmd.cmd === 'quit') {
    server.close();
    process.exit(0);
  }
});
process.stdin.on('end', () => process.exit(0));

// castv2 loads its message definition asynchronously; listen once it has had time to.
setTimeout(() => {
  server.listen(0, '127.0.0.1', () => out({ event: 'listening', port: server.server.address().port }));
}, 500);
