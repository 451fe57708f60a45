// Serves one folder on 127.0.0.1 as a static host would, for playing the
// page (scripts/web.sh --serve) and for its tests: files only, with their
// types, cacheable but checked again each time (an ETag), and compressed
// with gzip where the browser accepts it.
//   node web/serve.js FOLDER [PORT]    prints the address, serves until stopped
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};
const SQUEEZED = new Set(['.html', '.js', '.wasm', '.svg', '.webmanifest']);  // worth compressing
const CHUNK = 16384;  // bytes sent at a time when the tests slow the server down

const kept = new Map();  // file: what read() made of it, while the file stays as it was

// The file at path, read with its tag and, where worth it, its gzip form;
// read again only once it changed.
function read(file) {
  const stat = fs.statSync(file);
  const seen = kept.get(file);
  if (seen && seen.mtime === stat.mtimeMs && seen.data.length === stat.size)
    return seen;
  const data = fs.readFileSync(file);
  const tag = '"' + crypto.createHash('sha256').update(data).digest('hex').slice(0, 16) + '"';
  const gzip = SQUEEZED.has(path.extname(file)) ? zlib.gzipSync(data, { level: 9 }) : null;
  const made = { data, tag, gzip, mtime: stat.mtimeMs };
  kept.set(file, made);
  return made;
}

// Sends body, all at once, or in chunks at rate bytes a second.
function send(response, body, rate) {
  if (!rate) {
    response.end(body);
    return;
  }
  let at = 0;
  const next = () => {
    if (response.destroyed)
      return;
    const part = body.subarray(at, at + CHUNK);
    at += part.length;
    if (at >= body.length) {
      response.end(part);
      return;
    }
    response.write(part);
    setTimeout(next, (part.length / rate) * 1000);
  };
  next();
}

// A server for folder root on port (0: any free one), started. The tests
// may change what it serves (server.root), slow it to server.rate bytes a
// second, answer the files in server.late (their paths, /words/fr.js, to
// milliseconds) that much later, or never where it is Infinity, add
// headers of their own to every answer (server.headers, as a host's own
// Content-Security-Policy), or end it (server.stop()).
function serve(root, port) {
  const server = http.createServer((request, response) => {
    let wanted;
    try {
      wanted = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {
      response.writeHead(400).end();
      return;
    }
    const late = server.late.get(wanted);
    if (late === Infinity)
      return;
    if (late) {
      setTimeout(() => answer(wanted, request, response), late);
      return;
    }
    answer(wanted, request, response);
  });

  // Answers request for the file at wanted, its path.
  const answer = (wanted, request, response) => {
    const file = path.join(server.root, path.normalize(wanted.endsWith('/') ? wanted + 'index.html' : wanted));
    if (!file.startsWith(server.root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    let found;
    try {
      found = read(file);
    } catch {
      response.writeHead(404).end();
      return;
    }
    const headers = {
      'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      // Kept by the browser, but asked about again before each use.
      'Cache-Control': 'no-cache',
      ETag: found.tag,
      Vary: 'Accept-Encoding',
      ...server.headers,
    };
    if (request.headers['if-none-match'] === found.tag) {
      response.writeHead(304, headers).end();
      return;
    }
    let body = found.data;
    if (found.gzip && /\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
      headers['Content-Encoding'] = 'gzip';
      body = found.gzip;
    }
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers);
    send(response, request.method === 'HEAD' ? Buffer.alloc(0) : body, server.rate);
  };
  server.root = path.resolve(root);
  server.rate = 0;
  server.late = new Map();
  server.headers = {};
  server.stop = () => {
    if (server.listening)
      server.close();
    server.closeAllConnections();
  };
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

if (require.main === module) {
  const [root, port] = process.argv.slice(2);
  if (!root || !fs.statSync(root, { throwIfNoEntry: false })?.isDirectory()) {
    console.error('usage: node web/serve.js FOLDER [PORT]');
    process.exit(2);
  }
  serve(root, Number(port || 8000)).then(
    (server) => console.log(`serving ${root} at http://127.0.0.1:${server.address().port}/`),
    (error) => {
      console.error(`serve: ${error.message}`);
      process.exit(1);
    });
}

module.exports = { serve };
