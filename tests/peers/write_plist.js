// Writes a JSON value as a binary property list (bplist-creator, which shares equal strings)
// and as an XML one (plist), for the property-list reader's tests.
// usage: node write_plist.js <in.json> <out.bplist> <out.xml>
'use strict';
const fs = require('fs');
const bplist = require('bplist-creator');
const plist = require('plist');

const value = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
fs.writeFileSync(process.argv[3], bplist(value));
fs.writeFileSync(process.argv[4], plist.build(value));
