// A static server on 127.0.0.1 for the page's tests: the built page at /, the golden images
// of the scenario tests at /golden/.
import {spawn} from 'node:child_process';
import {createServer} from 'node:http';
import {readFile} from 'node:fs/promises';
import {dirname, extname, join, normalize} from 'node:path';
import {fileURLToPath} from 'node:url';

const SERVE_PAGE = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'scripts',
                        'serve-page');

const TYPES = {'.html': 'text/html', '.css': 'text/css', '.js': 'text/javascript',
               '.wasm': 'application/wasm', '.png': 'image/png', '.svg': 'image/svg+xml',
               '.webmanifest': 'application/manifest+json'};

export function serve(pageDir, goldenDir) {
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const [dir, rest] = path.startsWith('/golden/') ? [goldenDir, path.slice(8)] : [pageDir, path.slice(1)];
    const file = normalize(join(dir, rest || 'index.html'));
    if (!file.startsWith(dir)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, {'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
                               'Cache-Control': 'no-store'});
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({server, url: `http://127.0.0.1:${server.address().port}/`}));
  });
}

// The page as scripts/web serve serves it: scripts/serve-page on a free port, whose first line
// is its address.
export async function servePage(dir) {
  const server = spawn('python3', [SERVE_PAGE, dir, '--port', '0'],
                       {stdio: ['ignore', 'pipe', 'ignore']});
  const first = await new Promise((resolve, reject) => {
    server.stdout.once('data', (data) => resolve(data.toString()));
    server.once('exit', (code) => reject(new Error(`serve-page ended (${code})`)));
  });
  const url = /http:\/\/127\.0\.0\.1:\d+\//.exec(first)[0];
  return {url, port: Number(new URL(url).port), close: () => server.kill()};
}
