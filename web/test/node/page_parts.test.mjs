// The page's own parsing: what the plan reads from a map, which files are
// refused before the library sees them, names made safe to show, the .zip.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { binaryReason } from '../../src/input_check.js';
import { printable } from '../../src/names.js';
import { scanInputActors, scanPlan, Status } from '../../src/plan_scan.js';
import { crc32, zipParts } from '../../src/zip.js';

function plan(input, output, toPort = []) {
  return scanPlan(output, scanInputActors(input), new Set(toPort));
}

describe('the plan', () => {
  test('places an actor by its own Location line only, a missing part at 0', () => {
    const map = 'Begin Actor Class=Light Name=Light0\n    OldLocation=(X=9,Y=9)\n    Location=(X=-16.5,Z=3)\nEnd Actor\n';
    const { actors } = plan(map, map);
    assert.deepEqual([...actors.x, ...actors.y], [-16.5, 0]);
  });

  test('tells what the conversion did to each actor, by its name', () => {
    const input = [
      'Begin Actor Class=RainCyd Name=RainCyd0', '  Location=(X=1,Y=1)', 'End Actor',
      'Begin Actor Class=Light Name=Light0', '  Location=(X=2,Y=2)', 'End Actor',
      'Begin Actor Class=AmbientSound Name=Sound0', '  Location=(X=3,Y=3)', 'End Actor',
      'Begin Actor Class=Decoration Name=Box0', '  Skin=Texture\'Crates.Wood\'', '  Location=(X=4,Y=4)', 'End Actor',
      'Begin Actor Class=PlayerStart Name=Start0', '  Location=(X=5,Y=5)', 'End Actor', ''].join('\n');
    const output = input.replace('RainCyd Name', 'RainEmitter Name').replace('Light Name', 'DistanceLightning Name')
      .replace('  Location=(X=3', '  maxReCheckTime=12.0\n  Location=(X=3')
      .replace('Begin Actor Class=PlayerStart', 'Begin Actor Class=SmokeHose\n  Location=(X=6,Y=6)\nEnd Actor\nBegin Actor Class=PlayerStart');
    const { actors } = plan(input, output, ['Crates']);
    assert.deepEqual([...actors.status], [Status.kConverted, Status.kLinked, Status.kLinked, Status.kNeedsPackage,
      Status.kConverted, Status.kUnchanged]);
    assert.deepEqual(actors.was, ['RainCyd', 'Light', 'AmbientSound', 'Decoration', null, 'PlayerStart']);
    assert.deepEqual(actors.packages[3], ['Crates']);
  });

  test('draws a brush\'s polygons moved by the Location below them', () => {
    const map = ['Begin Actor Class=Brush Name=Brush0', 'Begin Polygon Texture=Wall', '  Origin 0,0,0',
      '  Vertex   -00064.000000,+00032.000000,0', '  Vertex   +00064.000000,+00032.000000,0', 'End Polygon',
      'Begin Polygon', '  Vertex 1,1,1', 'End Polygon', '  Location=(X=100,Y=-100,Z=0)', 'End Actor', ''].join('\n');
    const { brushes } = plan(map, map);
    assert.deepEqual([...brushes.points], [36, -68, 164, -68, 101, -99]);
    assert.deepEqual([...brushes.starts], [0, 2]);
  });

  test('runs a block without its End Actor into the next one, as the converter does', () => {
    const map = 'Begin Actor Class=A Name=A0\nBegin Actor Class=B Name=B0\n  Location=(X=7,Y=8)\nEnd Actor\n';
    const { actors, unplaced } = plan(map, map);
    assert.deepEqual(actors.names, ['A0', 'B0']);
    assert.equal(unplaced, 0);
  });
});

describe('a file that is no map', () => {
  const utf16 = (text, bom = true) => new Uint8Array([...(bom ? [0xff, 0xfe] : []),
    ...[...text].flatMap((c) => [c.charCodeAt(0) & 0xff, c.charCodeAt(0) >> 8])]);

  test('is binary for a NUL character, in UTF-16 as in bytes', () => {
    assert.equal(binaryReason(utf16('Begin Map\r\n'), 'auto'), null);
    assert.equal(binaryReason(utf16('Begin Map', false), 'auto'), null);
    assert.match(binaryReason(utf16('Begin\u0000Map'), 'auto'), /NUL byte at byte 12/);
    assert.match(binaryReason(new TextEncoder().encode('Begin\u0000Map'), 'utf-8'), /NUL byte at byte 5/);
  });

  test('is read from a view at an odd offset too', () => {
    const bytes = new Uint8Array([0, ...utf16('Map')]).subarray(1);
    assert.equal(binaryReason(bytes, 'utf-16'), null);
  });
});

test('names are shown with their controls written out', () => {
  assert.equal(printable('e1\u001b[31m\r.t3d'), 'e1\\x1b[31m\\r.t3d');
  assert.equal(printable('gnp.\u202et3d'), 'gnp.\\u202et3d');
  assert.equal(printable('Burg Öde – Schloß'), 'Burg Öde – Schloß');
});

describe('the .zip', () => {
  test('checks its data with the standard CRC-32', () => {
    assert.equal(crc32(new TextEncoder().encode('123456789')), 0xcbf43926);
  });

  test('keeps maps of the same name apart', () => {
    const file = (name) => ({ name, data: new Uint8Array(1), size: 1, crc: 0 });
    const parts = zipParts([file('a/e1-Unreal.t3d'), file('A/E1-unreal.t3d'), file('e1-Unreal.t3d')]);
    const names = parts.filter((_, i) => i % 2 === 0 && i < 6).map((header) => new TextDecoder().decode(header.subarray(30)));
    assert.deepEqual(names, ['a/e1-Unreal.t3d', 'A/E1-unreal (2).t3d', 'e1-Unreal.t3d']);
  });
});
