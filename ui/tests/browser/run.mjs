// Runs the page cases in headless Chromium against the built page; ends with "browser: N passed, M failed".
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { cases } from './cases.mjs';
import { notificationCases } from './notifications.cases.mjs';
import { addFakeHost } from './fake-host.mjs';
import { startStaticServer } from './static-server.mjs';

const dist = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'dist');
if (!existsSync(join(dist, 'index.html'))) {
  console.error('dist/index.html is missing: run "npm run build" first');
  process.exit(1);
}

const server = await startStaticServer(dist);
// Playwright gives every launch a fresh temporary --user-data-dir of its own; each case gets a new context.
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: [
    '--headless',
    '--no-sandbox',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ],
});

let passed = 0;
let failed = 0;
try {
  for (const { name, run } of [...cases, ...notificationCases]) {
    const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
    await addFakeHost(context);
    const page = await context.newPage();
    const pageErrors = [];
    page.on('pageerror', (error) => pageErrors.push(error.message));
    try {
      await run(page, server.origin);
      if (pageErrors.length) throw new Error(`page error: ${pageErrors.join('; ')}`);
      passed++;
      console.log(`ok   ${name}`);
    } catch (error) {
      failed++;
      console.log(`FAIL ${name}\n     ${error.message}`);
    } finally {
      await context.close();
    }
  }
} finally {
  await browser.close();
  server.close();
}

// Worded so that scripts/test.sh picks it up in its summary.
console.log(`browser: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
