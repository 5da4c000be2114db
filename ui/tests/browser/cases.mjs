// What the page must look like and do in a real browser: languages, colour scheme, palette, fonts, layout.

function check(condition, message) {
  if (!condition) throw new Error(message);
}

/** Polls until `probe` gives a value for which `accept` holds; fails with the last value. */
async function until(probe, accept, message, timeoutMs = 3000) {
  const deadline = Date.now() + timeoutMs;
  let value;
  for (;;) {
    value = await probe();
    if (accept(value)) return value;
    if (Date.now() > deadline) throw new Error(`${message} (last: ${JSON.stringify(value)})`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

const cardButtons = (page) => page.locator('.mantine-Card-root .mantine-Button-root');
const runButton = (page) => cardButtons(page).first();
const rootAttributes = (page) =>
  page.evaluate(() => ({
    lang: document.documentElement.lang,
    dir: document.documentElement.dir,
    scheme: document.documentElement.dataset.mantineColorScheme,
  }));
const toggle = (page) => page.getByRole('button', { name: 'Toggle colour scheme' });
const pickerTarget = (page) => page.locator('header button.mantine-InputBase-input');

async function open(page, origin) {
  await page.goto(`${origin}/`);
  await page.locator('h1').waitFor();
}

async function colours(page) {
  // A resting pointer would show the hover colours.
  await page.mouse.move(400, 590);
  return page.evaluate(() => {
    const style = (selector) => getComputedStyle(document.querySelector(selector));
    const runButton = document.querySelectorAll('.mantine-Button-root')[0];
    return {
      background: style('body').backgroundColor,
      text: style('body').color,
      code: style('pre').backgroundColor,
      outline: getComputedStyle(runButton).color,
      cardBorder: style('.mantine-Card-root').borderTopColor,
      headerBorder: style('header').borderBottomColor,
      toggleBackground: style('header .mantine-ActionIcon-root').backgroundColor,
    };
  });
}

export const cases = [
  {
    name: 'starts in German, left to right, with the German flag',
    async run(page, origin) {
      await open(page, origin);
      check((await runButton(page).innerText()) === 'Systemprüfung ausführen', 'run button is not German');
      const root = await until(() => rootAttributes(page), (a) => a.lang === 'de', 'lang is not de');
      check(root.dir === 'ltr', `dir is ${root.dir}`);
      check(await pickerTarget(page).getByRole('img', { name: 'Germany' }).isVisible(), 'no German flag in the picker');
      check(await page.getByText('Noch keine Protokolle.', { exact: false }).isVisible(), 'log panel text is not German');
      const stored = await page.evaluate(() => localStorage.getItem('quorvel-language'));
      check(stored === 'de', `stored language is ${stored}`);
    },
  },
  {
    name: 'switches to French through the picker and closes the drop-down',
    async run(page, origin) {
      await open(page, origin);
      const cursor = await pickerTarget(page).evaluate((el) => getComputedStyle(el).cursor);
      check(cursor === 'pointer', `picker cursor is ${cursor}`);
      await pickerTarget(page).click();
      const options = await page.getByRole('option').allInnerTexts();
      check(JSON.stringify(options) === '["German","French","Italian","English"]', `options: ${options}`);
      await page.getByRole('option', { name: 'French' }).click();
      await until(() => runButton(page).innerText(), (t) => t === 'Exécuter une vérification du système', 'run button not French');
      await until(() => page.getByRole('option').count(), (n) => n === 0, 'drop-down stays open');
      const root = await rootAttributes(page);
      check(root.lang === 'fr' && root.dir === 'ltr', `root attributes ${JSON.stringify(root)}`);
      check(await pickerTarget(page).getByRole('img', { name: 'France' }).isVisible(), 'no French flag in the picker');
      check((await page.locator('h1').innerText()) === 'Quorvel Check', 'heading changed with the language');
      const stored = await page.evaluate(() => localStorage.getItem('quorvel-language'));
      check(stored === 'fr', `stored language is ${stored}`);
      await page.reload();
      await page.locator('h1').waitFor();
      check((await runButton(page).innerText()) === 'Systemprüfung ausführen', 'a reload did not start German again');
    },
  },
  {
    name: 'dark scheme survives a reload and shows the sun; toggling twice returns to light',
    async run(page, origin) {
      await open(page, origin);
      check((await rootAttributes(page)).scheme === 'light', 'fresh start is not light');
      check((await toggle(page).locator('.tabler-icon-moon-stars').count()) === 1, 'light shows no moon');
      await toggle(page).click();
      await until(() => rootAttributes(page), (a) => a.scheme === 'dark', 'toggle did not go dark');
      await page.reload();
      await page.locator('h1').waitFor();
      check((await rootAttributes(page)).scheme === 'dark', 'reload lost the dark scheme');
      check((await toggle(page).locator('.tabler-icon-sun').count()) === 1, 'dark shows no sun');
      await toggle(page).click();
      await until(() => rootAttributes(page), (a) => a.scheme === 'light', 'second toggle did not go light');
      const stored = await page.evaluate(() => localStorage.getItem('quorvel-color-scheme'));
      check(stored === 'light', `stored scheme is ${stored}`);
    },
  },
  {
    name: 'a stored "auto" follows the system, and the toggle leaves it for the opposite',
    async run(page, origin) {
      await page.emulateMedia({ colorScheme: 'dark' });
      await page.addInitScript(() => localStorage.setItem('quorvel-color-scheme', 'auto'));
      await open(page, origin);
      check((await rootAttributes(page)).scheme === 'dark', 'auto with a dark system is not dark');
      await page.evaluate(() => localStorage.removeItem('quorvel-color-scheme'));
      await toggle(page).click();
      await until(() => rootAttributes(page), (a) => a.scheme === 'light', 'toggle from auto-dark did not go light');
    },
  },
  {
    name: 'palette of the light and the dark scheme',
    async run(page, origin) {
      await open(page, origin);
      const expected = {
        light: {
          background: 'rgb(255, 255, 255)',
          text: 'rgb(0, 0, 0)',
          code: 'rgb(248, 249, 250)',
          outline: 'rgb(34, 139, 230)',
          cardBorder: 'rgb(222, 226, 230)',
          headerBorder: 'rgb(222, 226, 230)',
          toggleBackground: 'rgb(255, 255, 255)',
        },
        dark: {
          background: 'rgb(36, 36, 36)',
          text: 'rgb(201, 201, 201)',
          code: 'rgb(46, 46, 46)',
          outline: 'rgb(77, 171, 247)',
          cardBorder: 'rgb(66, 66, 66)',
          headerBorder: 'rgb(66, 66, 66)',
          toggleBackground: 'rgb(46, 46, 46)',
        },
      };
      for (const scheme of ['light', 'dark']) {
        if (scheme === 'dark') {
          await toggle(page).click();
          await until(() => rootAttributes(page), (a) => a.scheme === 'dark', 'toggle did not go dark');
        }
        const actual = await colours(page);
        for (const [key, value] of Object.entries(expected[scheme])) {
          check(actual[key] === value, `${scheme} ${key}: ${actual[key]}, expected ${value}`);
        }
      }
    },
  },
  {
    name: 'body text is drawn in CircularStd from its WOFF file; headings keep the system font',
    async run(page, origin) {
      const fontRequests = [];
      page.on('request', (request) => {
        if (request.url().includes('/assets/CircularStd-')) fontRequests.push(request.url());
      });
      await open(page, origin);
      const faces = await page.evaluate(async () => {
        await document.fonts.ready;
        return [...document.fonts].filter((f) => f.status === 'loaded').map((f) => `${f.family} ${f.weight} ${f.style}`);
      });
      check(faces.includes('CircularStd 400 normal'), `loaded faces: ${faces}`);
      check(fontRequests.length > 0 && fontRequests.every((url) => url.endsWith('.woff')), `font requests: ${fontRequests}`);
      const families = await page.evaluate(() => ({
        body: getComputedStyle(document.body).fontFamily,
        heading: getComputedStyle(document.querySelector('h1')).fontFamily,
      }));
      check(families.body.startsWith('CircularStd'), `body font: ${families.body}`);
      check(families.heading.startsWith('-apple-system'), `heading font: ${families.heading}`);
    },
  },
  {
    name: 'after a check the end of the page scrolls clear of the footer, the start clear of the header',
    async run(page, origin) {
      await open(page, origin);
      check((await page.locator('table').count()) === 0, 'results table shown before a check');
      await runButton(page).click();
      await page.locator('table').waitFor();
      await until(() => page.locator('pre').innerText(), (t) => t.endsWith('"scaling_factor": 1\n}'), 'raw result not shown');
      const gap = () =>
        page.evaluate(() => {
          window.scrollTo(0, document.documentElement.scrollHeight);
          const last = document.querySelector('main > div > :last-child').getBoundingClientRect();
          const footer = document.querySelector('footer').getBoundingClientRect();
          return footer.top - last.bottom;
        });
      await until(gap, (g) => g >= 0, 'the last element stays behind the footer');
      const top = await page.evaluate(() => {
        window.scrollTo(0, 0);
        return document.querySelector('main .mantine-Card-root').getBoundingClientRect().top - document.querySelector('header').getBoundingClientRect().bottom;
      });
      check(top >= 0, `the card starts ${-top}px under the header`);
    },
  },
  {
    name: 'the report button saves the raw result shown, and an empty file before any check',
    async run(page, origin) {
      await open(page, origin);
      const reportButton = cardButtons(page).nth(1);
      const savedReport = () => page.evaluate(() => window.__fakeHost.files['report.json']);
      await reportButton.click();
      await until(savedReport, (text) => text === '', 'no empty report before a check');
      await runButton(page).click();
      await page.locator('table').waitFor();
      await reportButton.click();
      const shown = await page.locator('pre').textContent();
      await until(savedReport, (text) => text === shown && text.startsWith('{\n  "total_memory"'), 'report differs from the raw result');
    },
  },
  {
    name: 'a narrow window wraps the two buttons onto two lines',
    async run(page, origin) {
      await page.setViewportSize({ width: 420, height: 600 });
      await open(page, origin);
      const tops = await page.evaluate(() =>
        [...document.querySelectorAll('.mantine-Card-root .mantine-Button-root')].map((b) => b.getBoundingClientRect().top),
      );
      check(tops.length === 2 && tops[1] > tops[0], `button tops: ${tops}`);
    },
  },
];
