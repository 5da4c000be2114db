// Makes the eight CircularStd faces (from the open Figtree font) in the four formats the style sheet lists.
// Output goes to fonts/generated/, which Vite hashes into dist/assets/. Skipped when the inputs are unchanged.
import { execFile } from 'node:child_process';
import { createHash } from 'node:crypto';
import { access, mkdir, readFile, rm, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const run = promisify(execFile);
const here = dirname(fileURLToPath(import.meta.url));
const outDir = join(here, 'generated');
const stampFile = join(outDir, 'inputs.sha256');
const sourceDir = join(here, '..', 'node_modules', '@fontsource', 'figtree', 'files');
const renameScript = join(here, 'rename_face.py');
const family = 'CircularStd';
// The style sheet names the font inside each SVG file by this fragment.
const svgFontId = 'bcc26993292869431e54c666aafa8fcd';

const faces = [
  { face: 'Book', weight: 400, italic: false },
  { face: 'BookItalic', weight: 400, italic: true },
  { face: 'Medium', weight: 500, italic: false },
  { face: 'MediumItalic', weight: 500, italic: true },
  { face: 'Bold', weight: 600, italic: false },
  { face: 'BoldItalic', weight: 600, italic: true },
  { face: 'Black', weight: 800, italic: false },
  { face: 'BlackItalic', weight: 800, italic: true },
];

const formats = ['eot', 'woff', 'ttf', 'svg'];

const sourceFor = ({ weight, italic }) =>
  join(sourceDir, `figtree-latin-${weight}-${italic ? 'italic' : 'normal'}.woff`);

async function inputsHash() {
  const hash = createHash('sha256');
  for (const file of [fileURLToPath(import.meta.url), renameScript, ...faces.map(sourceFor)]) {
    hash.update(file).update(await readFile(file));
  }
  return hash.digest('hex');
}

// FontForge writes its version, the time and the user into the metadata; drop them so builds repeat exactly.
function normaliseSvgFont(svg) {
  return svg
    .replace(/<metadata>[\s\S]*?<\/metadata>\n?/, '')
    .replace(/<font id="[^"]*"/, `<font id="${svgFontId}"`);
}

async function buildFace({ face }, source) {
  const base = join(outDir, `${family}-${face}`);
  await run('/usr/bin/python3', [renameScript, source, family, face, `${base}.ttf`, `${base}.woff`]);
  const { stdout: eot } = await run('mkeot', [`${base}.ttf`], { encoding: 'buffer', maxBuffer: 1 << 26 });
  await writeFile(`${base}.eot`, eot);
  await run('fontforge', ['-quiet', '-lang=ff', '-c', 'Open($1); Generate($2)', `${base}.ttf`, `${base}.svg`]);
  await writeFile(`${base}.svg`, normaliseSvgFont(await readFile(`${base}.svg`, 'utf8')));
}

async function isUpToDate(hash) {
  const previous = await readFile(stampFile, 'utf8').catch(() => '');
  if (previous.trim() !== hash) return false;
  const outputs = faces.flatMap(({ face }) => formats.map((ext) => join(outDir, `${family}-${face}.${ext}`)));
  return Promise.all(outputs.map((file) => access(file))).then(
    () => true,
    () => false,
  );
}

async function main() {
  const hash = await inputsHash();
  if (await isUpToDate(hash)) return;
  await rm(outDir, { recursive: true, force: true });
  await mkdir(outDir, { recursive: true });
  await Promise.all(faces.map((face) => buildFace(face, sourceFor(face))));
  await writeFile(stampFile, `${hash}\n`);
  console.log(`fonts: built ${faces.length * formats.length} files of ${family}`);
}

main().catch((error) => {
  console.error(`fonts: ${error.stderr?.toString() || error.message}`);
  process.exit(1);
});
