// Serves the built page from dist/ on loopback, like the program's asset protocol: unknown paths get the start page.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';

const contentTypes = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.png': 'image/png',
  '.woff': 'application/font-woff',
  '.ttf': 'application/font-sfnt',
  '.eot': 'application/vnd.ms-fontobject',
  '.svg': 'image/svg+xml',
};

export async function startStaticServer(root) {
  const server = createServer(async (request, response) => {
    let file = null;
    try {
      file = join(root, normalize(decodeURIComponent(new URL(request.url, 'http://localhost').pathname)));
    } catch {
      // A malformed escape names no file: it gets the start page like any other miss.
    }
    let body = file?.startsWith(root) ? await readFile(file).catch(() => null) : null;
    if (body === null) {
      file = join(root, 'index.html');
      body = await readFile(file);
    }
    response.writeHead(200, { 'Content-Type': contentTypes[extname(file)] ?? 'text/html' });
    response.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { origin: `http://127.0.0.1:${server.address().port}`, close: () => server.close() };
}
