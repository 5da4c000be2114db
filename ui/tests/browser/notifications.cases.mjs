// The report's notifications in a real browser: the queue beyond five, the timer paused under the pointer,
// closing only by time-out or the close button, and the title's weight.
// Exported as `notificationCases`, in the harness's { name, run(page, origin) } shape.

function check(condition, message) {
  if (!condition) throw new Error(message);
}

const reportButton = (page) => page.getByRole('button', { name: 'Kompatibilitätsbericht herunterladen' });
const shown = (page) => page.getByRole('alert');

/** One save, then waits for its notification to come to rest at the right edge; returns its box. */
async function showOne(page) {
  await reportButton(page).click();
  await page.clock.runFor(300);
  // The slide-in transition runs on real time, not on the fake clock: let it settle first.
  let box = null;
  for (let tries = 0; tries < 40; tries++) {
    box = await shown(page).first().boundingBox();
    if (box && box.x + box.width <= 800 - 16 + 0.5) break;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  check(box && box.x + box.width <= 800 - 16 + 0.5, `not at the right edge: ${JSON.stringify(box)}`);
  return box;
}

async function open(page, origin) {
  // A paused fake clock makes the 4 s auto-close deterministic and quick: time moves only by runFor.
  await page.clock.install({ time: new Date('2030-01-01T08:00:00Z') });
  await page.goto(`${origin}/`);
  await page.locator('h1').waitFor();
  await page.clock.pauseAt(new Date('2030-01-01T08:01:00Z'));
}

export const notificationCases = [
  {
    name: 'six saves before any check: empty report.json, five notifications shown, the sixth queued',
    async run(page, origin) {
      await open(page, origin);
      // From the keyboard, with the pointer parked: in an 800 x 600 window five notifications cover the button.
      await page.mouse.move(10, 300);
      await reportButton(page).focus();
      for (let i = 0; i < 6; i++) await page.keyboard.press('Enter');
      await page.clock.runFor(500);
      check((await shown(page).count()) === 5, `shown: ${await shown(page).count()}`);
      const texts = await shown(page).allInnerTexts();
      check(
        texts.every((t) => t.includes('Download Successful') && t.includes('Report has been saved to: /home/student/Desktop/report.json')),
        `texts: ${JSON.stringify(texts)}`,
      );
      const file = await page.evaluate(() => window.__fakeHost.files['report.json']);
      check(file === '', `report.json holds ${JSON.stringify(file)}`);

      // The five close 4 s after they showed; only then does the queued one show, for 4 s of its own.
      await page.clock.runFor(3000);
      check((await shown(page).count()) === 5, `before the first closed: ${await shown(page).count()}`);
      await page.clock.runFor(1000);
      check((await shown(page).count()) === 1, `after the five closed: ${await shown(page).count()}`);
      await page.clock.runFor(3000);
      check((await shown(page).count()) === 1, `the queued one closed early: ${await shown(page).count()}`);
      await page.clock.runFor(1500);
      check((await shown(page).count()) === 0, `after all closed: ${await shown(page).count()}`);
    },
  },
  {
    name: 'a notification under the pointer stays, and closes 4 s after the pointer leaves',
    async run(page, origin) {
      await open(page, origin);
      const box = await showOne(page);
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await page.clock.runFor(6000);
      check((await shown(page).count()) === 1, 'closed while the pointer rested on it');
      await page.mouse.move(10, 300);
      await page.clock.runFor(3800);
      check((await shown(page).count()) === 1, 'closed before 4 s had passed since the pointer left');
      await page.clock.runFor(700);
      check((await shown(page).count()) === 0, 'still open 4 s after the pointer left');
    },
  },
  {
    name: 'neither a sideways wheel nor a sideways drag closes a notification; its named close button does',
    async run(page, origin) {
      await open(page, origin);
      const box = await showOne(page);
      const middle = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
      await page.mouse.move(middle.x, middle.y);
      await page.mouse.wheel(400, 0);
      await page.mouse.wheel(-400, 0);
      await page.clock.runFor(1000);
      check((await shown(page).count()) === 1, 'a sideways wheel closed it');
      await page.mouse.down();
      await page.mouse.move(middle.x + 300, middle.y, { steps: 10 });
      await page.mouse.up();
      await page.clock.runFor(1000);
      check((await shown(page).count()) === 1, 'a sideways drag closed it');

      await page.getByRole('alert').getByRole('button', { name: 'Close notification' }).click();
      await page.clock.runFor(500);
      check((await shown(page).count()) === 0, 'the close button left it open');
    },
  },
  {
    name: 'a notification title is drawn in 14 px at weight 500',
    async run(page, origin) {
      await open(page, origin);
      await showOne(page);
      const title = await page.evaluate(() => {
        const style = getComputedStyle(document.querySelector('[role="alert"] .mantine-Notification-title'));
        return [style.fontSize, style.fontWeight];
      });
      check(JSON.stringify(title) === '["14px","500"]', `title: ${JSON.stringify(title)}`);
    },
  },
];
