// The page as scripts/web serve serves it (scripts/serve-page on a free port): the headers of
// every answer, the refusal of other Host names and of requests for other servers,
// revalidation, gzip, and the page itself in Chromium under the served policy.
import assert from 'node:assert/strict';
import {readFile} from 'node:fs/promises';
import {request} from 'node:http';
import {connect} from 'node:net';
import {join} from 'node:path';
import {after, before, test} from 'node:test';
import {gunzipSync} from 'node:zlib';

import {launch, sleep} from './browser.mjs';
import {metaPolicy, violations} from './policy.mjs';
import {servePage} from './server.mjs';
import {PAGE_DIR, startScreen} from './session.mjs';

let server;
let port;
before(async () => {
  server = await servePage(PAGE_DIR);
  port = server.port;
});
after(() => server.close());

// One GET: its status, headers and body, as sent (no decoding).
function get(path, headers = {}, {host = `127.0.0.1:${port}`} = {}) {
  return new Promise((resolve, reject) => {
    const asked = request({host: '127.0.0.1', port, path, setHost: host !== null,
                           headers: host === null ? headers : {Host: host, ...headers}},
                          (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({status: response.statusCode, headers: response.headers,
                                        body: Buffer.concat(chunks)}));
    });
    asked.on('error', reject);
    asked.end();
  });
}

const FILES = [
  {path: '/', file: 'index.html', type: 'text/html', gzip: true},
  {path: '/index.html', file: 'index.html', type: 'text/html', gzip: true},
  {path: '/sw.js', file: 'sw.js', type: 'text/javascript', gzip: true},
  {path: '/main.js', file: 'main.js', type: 'text/javascript', gzip: true},
  {path: '/page.css', file: 'page.css', type: 'text/css', gzip: true},
  {path: '/vrandolk.wasm', file: 'vrandolk.wasm', type: 'application/wasm', gzip: true},
  {path: '/synth.wasm?v=1', file: 'synth.wasm', type: 'application/wasm', gzip: true},
  {path: '/manifest.webmanifest', file: 'manifest.webmanifest', type: 'application/manifest+json',
   gzip: true},
  {path: '/vrandolk.svg', file: 'vrandolk.svg', type: 'image/svg+xml', gzip: true},
  {path: '/vrandolk-192.png', file: 'vrandolk-192.png', type: 'image/png', gzip: false},
];

test('every file goes with nosniff, the page\'s policy with frame-ancestors, and no-cache',
     async () => {
  const policy = `${metaPolicy(await readFile(join(PAGE_DIR, 'index.html'), 'utf8'))}; ` +
                 'frame-ancestors \'none\'';
  for (const {path, file, type} of FILES) {
    const got = await get(path);
    assert.equal(got.status, 200, path);
    assert.ok(got.headers['content-type'].startsWith(type), `${path}: ${got.headers['content-type']}`);
    assert.equal(got.headers['x-content-type-options'], 'nosniff', path);
    assert.equal(got.headers['content-security-policy'], policy, path);
    assert.equal(got.headers['cache-control'], 'no-cache', path);
    assert.deepEqual(got.body, await readFile(join(PAGE_DIR, file)), path);
    // Revalidated: the same ETag is not sent again.
    const again = await get(path, {'If-None-Match': got.headers.etag});
    assert.equal(again.status, 304, path);
    assert.equal(again.body.length, 0, path);
    assert.equal(again.headers['x-content-type-options'], 'nosniff', path);
  }
  const refused = await get('/nothing.js');
  assert.equal(refused.status, 404);
  assert.equal(refused.headers['x-content-type-options'], 'nosniff');
});

test('only 127.0.0.1 and localhost at the server\'s port are answered', async () => {
  const hosts = [
    {host: `127.0.0.1:${port}`, status: 200},
    {host: `localhost:${port}`, status: 200},
    {host: `LOCALHOST:${port}`, status: 200},
    {host: 'example.com', status: 421},
    {host: `example.com:${port}`, status: 421},
    {host: `127.0.0.1.example.com:${port}`, status: 421},
    {host: '127.0.0.1', status: 421},
    {host: `localhost:${port + 1}`, status: 421},
    {host: `[::1]:${port}`, status: 421},
    {host: null, status: 421},
  ];
  for (const {host, status} of hosts) {
    const got = await get('/index.html', {}, {host});
    assert.equal(got.status, status, `Host: ${host}`);
    if (status !== 200) assert.ok(!got.body.includes('Vrandolk'), `Host: ${host} got the page`);
  }
});

// A request written as it is: its request line and header lines. Gives the answer's status.
function sent(requestLine, headerLines) {
  return new Promise((resolve, reject) => {
    const socket = connect(port, '127.0.0.1');
    let answer = '';
    socket.on('data', (data) => { answer += data.toString('latin1'); });
    socket.on('end', () => resolve(Number(/^HTTP\/1\.[01] (\d{3}) /.exec(answer)?.[1])));
    socket.on('error', reject);
    socket.end([requestLine, ...headerLines, 'Connection: close', '', ''].join('\r\n'));
  });
}

test('a request with two Hosts, or for another server, is refused', async () => {
  const own = `127.0.0.1:${port}`;
  const requests = [
    {line: 'GET /index.html HTTP/1.1', hosts: [own], status: 200},
    {line: 'GET /index.html HTTP/1.1', hosts: [own, own], status: 400},
    {line: 'GET /index.html HTTP/1.1', hosts: [own, 'evil.example'], status: 400},
    {line: 'GET /index.html HTTP/1.1', hosts: ['evil.example', own], status: 400},
    {line: 'GET http://evil.example/ HTTP/1.1', hosts: [own], status: 400},
    {line: `GET http://evil.example:${port}/index.html HTTP/1.1`, hosts: [own], status: 400},
    {line: `GET http://user@${own}/index.html HTTP/1.1`, hosts: [own], status: 400},
    {line: `GET https://${own}/index.html HTTP/1.1`, hosts: [own], status: 400},
    {line: 'GET index.html HTTP/1.1', hosts: [own], status: 400},
    {line: `GET http://${own}/index.html HTTP/1.1`, hosts: [own], status: 200},
    {line: `GET http://LOCALHOST:${port}/ HTTP/1.1`, hosts: [own], status: 200},
    {line: `HEAD http://evil.example/ HTTP/1.1`, hosts: [own], status: 400},
  ];
  for (const {line, hosts, status} of requests) {
    const what = `${line} with Host ${hosts.join(' and ')}`;
    assert.equal(await sent(line, hosts.map((host) => `Host: ${host}`)), status, what);
  }
});

test('nothing outside the page\'s folder, nor its hidden files, is served', async () => {
  for (const path of ['/../README.md', '/%2e%2e/README.md', '/..%2fREADME.md',
                      '/%2e%2e%2f%2e%2e%2fetc/passwd', '/.hidden', '//etc/passwd']) {
    assert.equal((await get(path)).status, 404, path);
  }
});

test('text and WebAssembly go gzipped to a client that takes gzip, the rest as they are',
     async () => {
  const encodings = [
    {accept: 'gzip', gzip: true},
    {accept: 'br, gzip;q=0.5', gzip: true},
    {accept: '*', gzip: true},
    {accept: 'gzip;q=0', gzip: false},
    {accept: 'br', gzip: false},
    {accept: undefined, gzip: false},
  ];
  for (const {path, file, gzip} of FILES) {
    const bytes = await readFile(join(PAGE_DIR, file));
    for (const {accept} of encodings) {
      const expected = gzip && encodings.find((e) => e.accept === accept).gzip;
      const got = await get(path, accept === undefined ? {} : {'Accept-Encoding': accept});
      const what = `${path} for ${accept}`;
      assert.equal(got.headers['content-encoding'], expected ? 'gzip' : undefined, what);
      assert.deepEqual(expected ? gunzipSync(got.body) : got.body, bytes, what);
      assert.equal(Number(got.headers['content-length']), got.body.length, what);
      if (gzip) assert.equal(got.headers.vary, 'Accept-Encoding', what);
      if (expected) assert.ok(got.body.length < bytes.length, `${what}: not smaller`);
    }
    // The gzipped and the plain body are told apart by their ETags.
    const plain = await get(path);
    const packed = await get(path, {'Accept-Encoding': 'gzip'});
    assert.equal(plain.headers.etag === packed.headers.etag, !gzip, path);
  }
});

test('the served page starts under its policy and cannot be framed', async () => {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    const seen = await violations(page);
    await page.goto(`http://127.0.0.1:${port}/`);
    await startScreen(page);
    const framed = await page.evaluate(async () => {
      const frame = document.createElement('iframe');
      frame.src = location.href;
      document.body.append(frame);
      await new Promise((resolve) => { frame.onload = resolve; });
      try {
        return Boolean(frame.contentDocument?.getElementById('screen'));
      } catch {
        return false;
      }
    });
    assert.equal(framed, false, 'the page opened in a frame');
    await sleep(200);
    assert.deepEqual(seen.filter((line) => !line.includes('frame-ancestors')), []);
  } finally {
    await browser.close();
  }
});
