// Page costs: script and style sheet sizes (raw and Brotli), and time to first render against a bare React page.
// Run after "npm run build" in ui/: node bench/page/run.mjs
import { mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { constants, brotliCompressSync } from 'node:zlib';

const here = dirname(fileURLToPath(import.meta.url));
const ui = join(here, '..', '..', 'ui');
const fromUi = (name) => import(join(ui, 'node_modules', name));
const { build } = await fromUi('vite/dist/node/index.js');
const { default: react } = await fromUi('@vitejs/plugin-react/dist/index.js');
const { chromium } = await fromUi('playwright-core/index.mjs');
const { startStaticServer } = await import(join(ui, 'tests', 'browser', 'static-server.mjs'));
const { addFakeHost } = await import(join(ui, 'tests', 'browser', 'fake-host.mjs'));

const brotli = (bytes) =>
  brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_LGWIN]: 22 } });
const kib = (n) => `${(n / 1024).toFixed(1)} KiB`;

async function sizes(dist) {
  const assets = join(dist, 'assets');
  for (const name of (await readdir(assets)).filter((file) => /^index-.*\.(js|css)$/.test(file))) {
    const bytes = await readFile(join(assets, name));
    console.log(`${name.padEnd(28)} raw ${kib(bytes.length).padStart(10)}   brotli ${kib(brotli(bytes).length).padStart(10)}`);
  }
}

async function buildBare() {
  const outDir = await mkdtemp(join(tmpdir(), 'qc-bare-page-'));
  const nodeModules = join(ui, 'node_modules');
  await build({
    root: join(here, 'bare'),
    configFile: false,
    logLevel: 'warn',
    plugins: [react()],
    resolve: { alias: { react: join(nodeModules, 'react'), 'react-dom': join(nodeModules, 'react-dom') } },
    build: { outDir, emptyOutDir: true },
  });
  return outDir;
}

/** Median over fresh contexts of the time from navigation to the heading's first paint. */
async function firstRender(browser, dist, loads = 15) {
  const server = await startStaticServer(dist);
  const times = [];
  for (let i = 0; i < loads; i++) {
    const context = await browser.newContext();
    await addFakeHost(context);
    const page = await context.newPage();
    await page.goto(`${server.origin}/`);
    await page.locator('h1').waitFor();
    times.push(
      await page.evaluate(
        () =>
          new Promise((resolve) =>
            requestAnimationFrame(() => resolve(performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? NaN)),
          ),
      ),
    );
    await context.close();
  }
  server.close();
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)];
}

const pageDist = join(ui, 'dist');
console.log('sizes of the page build');
await sizes(pageDist);

const bareDist = await buildBare();
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
});
try {
  const page = await firstRender(browser, pageDist);
  const bare = await firstRender(browser, bareDist);
  console.log(`first contentful paint, median: page ${page.toFixed(0)} ms, bare React page ${bare.toFixed(0)} ms`);
} finally {
  await browser.close();
  await rm(bareDist, { recursive: true, force: true });
}
