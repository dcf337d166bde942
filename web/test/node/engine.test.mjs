// The WebAssembly build under Node against the native program: the same
// maps give the same bytes, the same summaries and the same total.
//
//   T3DCONV_BINARY=build/check-release/t3dconv T3DCONV_ENGINE=.../t3dconv-engine.js \
//   [T3DCONV_MAKE_MAP=build/check-release/bench/make_map] node --test web/test/node/
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { checkRenames, convertBytes, renamesTemplateOf, totalOf } from '../../src/engine.js';

const root = fileURLToPath(new URL('../../../', import.meta.url));
const binary = process.env.T3DCONV_BINARY;
const engineJs = process.env.T3DCONV_ENGINE;
const makeMap = process.env.T3DCONV_MAKE_MAP;
if (!binary || !engineJs) throw new Error('set T3DCONV_BINARY and T3DCONV_ENGINE');

const golden = join(root, 'tests/golden');
const fixtures = join(root, 'web/test/fixtures');
// Each map with the encoding its golden test reads it in.
const maps = [
  ...readdirSync(golden).filter((f) => f.endsWith('.t3d')).map((f) => [join(golden, f), 'utf-8']),
  ...readdirSync(join(golden, 'encoded')).filter((f) => f.endsWith('.t3d')).map((f) => [join(golden, 'encoded', f), 'auto']),
  [join(root, 'examples/sample.t3d'), 'utf-8'],
  ...readdirSync(fixtures).map((f) => [join(fixtures, f), 'auto']),
];

let engine;
let work;

// What the program writes and says for `map`: {bytes (null when it
// failed), summary (its JSON, map and output left out), total}.
function native(map, encoding, extra = []) {
  const out = mkdtempSync(join(work, 'out-'));
  const run = spawnSync(binary, ['-q', `--encoding=${encoding}`, '--summary=json', '-o', out, ...extra, map],
    { encoding: 'utf8' });
  const [summary, total] = run.stdout.trim().split('\n').map((line) => JSON.parse(line));
  const written = readdirSync(out);
  return { bytes: written.length > 0 ? readFileSync(join(out, written[0])) : null, summary: withoutPaths(summary), total };
}

function withoutPaths({ map, output, ...rest }) {
  return rest;
}

function web(map, encoding, options = {}) {
  const converted = convertBytes(engine, basename(map), readFileSync(map), { encoding, renames: null, ...options });
  assert.ok(converted, 'the module ran out of memory');
  return converted;
}

before(async () => {
  const require = createRequire(import.meta.url);
  engine = await require(engineJs)();
  work = mkdtempSync(join(tmpdir(), 't3dconv-engine-'));
});
after(() => rmSync(work, { recursive: true, force: true }));

describe('the WebAssembly build converts as the program does', () => {
  for (const [map, encoding] of maps) {
    test(`${basename(map)} (${encoding})`, () => {
      const expected = native(map, encoding);
      const got = web(map, encoding);
      assert.deepEqual(withoutPaths(got.summary), expected.summary);
      if (expected.bytes) assert.ok(Buffer.from(got.output).equals(expected.bytes), 'the bytes differ');
      else assert.equal(got.output.length, 0);
    });
  }

  test('its total of all these maps is the program\'s', () => {
    const records = maps.map(([map, encoding]) => web(map, encoding).record);
    // One encoding for the whole run: auto reads the UTF-8 maps as UTF-8.
    const run = spawnSync(binary, ['-q', '-k', '-n', '--encoding=auto', '--summary=json', ...maps.map(([map]) => map)],
      { encoding: 'utf8' });
    const lines = run.stdout.trim().split('\n').map((line) => JSON.parse(line));
    assert.deepEqual({ total: totalOf(engine, records).total }, lines.at(-1));
  });

  test('its starter renames file is the program\'s, byte for byte', () => {
    // The failed map between them is left out of both.
    const chosen = ['examples/sample.t3d', 'web/test/fixtures/broken-flags.t3d', 'web/test/fixtures/burg-1252.t3d']
      .map((path) => join(root, path));
    const records = chosen.map((map) => web(map, 'auto').record);
    const run = spawnSync(binary, ['-k', '--encoding=auto', '--renames-template', ...chosen]);
    const got = renamesTemplateOf(engine, chosen, records);
    assert.ok(run.stdout.includes('burg-1252.t3d') && !run.stdout.includes('broken-flags'));
    assert.ok(Buffer.from(got).equals(run.stdout), `the bytes differ:\n${Buffer.from(got)}`);
  });

  // The module reads and writes decimal numbers with strtod and "%g" where
  // the program has from_chars and to_chars: lamps whose scales are
  // rescaled and written again, of every kind of value a map may hold, and
  // the values too large for a scale, each failing its map.
  const lampsOf = (values) => values.map((value, i) => {
    const cls = ['GothicLamp', 'BoxyLamp', 'CandleStandA', 'MordethStatue'][i % 4];
    return `Begin Actor Class=${cls} Name=${cls}${i}\n    DrawScale=${value}\nEnd Actor\n`;
  }).join('');

  test('numbers read and written as the program does', () => {
    const values = ['0', '1', '1.5', '0.000001', '1e-40', '1e-320', '1e-400', '3.4e38', '3.40282356e38',
      '123456789012345678901234567890', '.5', '5.', '000.25e+2', '2.5E-3', '0.1', '16777217'];
    for (let i = 0; i < 200; ++i) values.push(`${(i * 7919 % 1000) / 7}`.slice(0, 3 + (i % 9)) + (i % 3 ? `e${i % 41 - 20}` : ''));
    const map = join(work, 'scales.t3d');
    writeFileSync(map, `Begin Map\n${lampsOf(values)}End Map\n`);
    const expected = native(map, 'utf-8');
    assert.ok(expected.bytes, JSON.stringify(expected.summary));
    const got = web(map, 'utf-8');
    assert.deepEqual(withoutPaths(got.summary), expected.summary);
    assert.ok(Buffer.from(got.output).equals(expected.bytes), 'the bytes differ');
    for (const value of ['3.5e38', '1e308', '1e309', '1e400', '1e99999999999999999999']) {
      writeFileSync(map, `Begin Map\n${lampsOf([value])}End Map\n`);
      assert.deepEqual(withoutPaths(web(map, 'utf-8').summary), native(map, 'utf-8').summary);
    }
  });

  test('with a renames file, and its errors as the program words them', () => {
    const renames = join(work, 'mymod.txt');
    writeFileSync(renames, 'AngrealInvChampion=Sconce\npackage Ambient=WotAmbient\n');
    const map = join(root, 'examples/sample.t3d');
    const expected = native(map, 'utf-8', ['--rename-file', renames]);
    const got = web(map, 'utf-8', { renames: { name: 'mymod.txt', text: readFileSync(renames) } });
    assert.deepEqual(withoutPaths(got.summary), expected.summary);
    assert.ok(Buffer.from(got.output).equals(expected.bytes));
    writeFileSync(renames, 'Good=Fine\nMyLevel=Other\n1bad=Name\n');
    const said = spawnSync(binary, ['-n', '--rename-file', renames, map], { encoding: 'utf8' }).stderr;
    const error = checkRenames(engine, renames, readFileSync(renames));
    assert.ok(error !== '' && said.includes(error), `"${error}" is not in "${said}"`);
  });
});

// The module built with 96 MB of memory at most (t3dconv-engine-small.js).
describe('a map too large for the module\'s memory', { skip: !makeMap && 'T3DCONV_MAKE_MAP not set' }, () => {
  test('fails as out of memory, and the module converts the next map', async () => {
    const require = createRequire(import.meta.url);
    const small = await require(process.env.T3DCONV_ENGINE_SMALL)();
    const map = join(work, 'realistic-48.t3d');
    execFileSync(makeMap, ['realistic', '48', '1', map]);
    const bytes = readFileSync(map);
    const failed = convertBytes(small, 'realistic-48.t3d', bytes, { encoding: 'utf-8', renames: null });
    assert.ok(failed === null || failed.summary.reason === 'out of memory', JSON.stringify(failed?.summary));
    const sample = join(root, 'examples/sample.t3d');
    const converted = convertBytes(small, 'sample.t3d', readFileSync(sample), { encoding: 'utf-8', renames: null });
    assert.ok(Buffer.from(converted.output).equals(native(sample, 'utf-8').bytes));
  });
});

// A map of 32 MB or more has work done beside the pass where threads can
// be had; the module has none, and the library must go on without.
describe('a large map', { skip: !makeMap && 'T3DCONV_MAKE_MAP not set' }, () => {
  test('converts the same with threads asked for and not', () => {
    const map = join(work, 'realistic-40.t3d');
    execFileSync(makeMap, ['realistic', '40', '1', map]);
    const expected = native(map, 'utf-8');
    for (const useThreads of [true, false]) {
      const got = web(map, 'utf-8', { useThreads });
      assert.deepEqual(withoutPaths(got.summary), expected.summary);
      assert.ok(Buffer.from(got.output).equals(expected.bytes), `the bytes differ with useThreads ${useThreads}`);
    }
  });
});
