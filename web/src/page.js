// The page: maps dropped or picked, converted one after another by the
// worker, a card for each, the campaign total, and the downloads.

import { MapCard } from './cards.js';
import { ConverterClient } from './converter_client.js';
import { download } from './dom.js';
import { kFailedRecord, kNotTriedRecord, kSkippedRecord } from './engine.js';
import { filesOfDrop, filesOfInput, isConvertedMapName } from './files.js';
import { baseName, printable } from './names.js';
import { totalView } from './total.js';
import { zipParts } from './zip.js';

const $ = (id) => document.getElementById(id);

const client = new ConverterClient(self.t3dconvWorkerSource);
// Every map on the page, in the order given: {path, file, card, record,
// output: {blob, name, crc, size} once converted}.
const maps = [];
// Maps waiting for the worker, converted in this order.
const waiting = [];
let converting = false;
// The renames file: {name, text (bytes), error}, or null.
let renames = null;

function options() {
  return { encoding: $('encoding').value, renames: renames && renames.text.length > 0 ? renames : null };
}

function addMaps(found) {
  for (const { file, path } of found) {
    const map = { path, file, card: new MapCard(path), record: null, output: null };
    maps.push(map);
    $('cards').append(map.card.element);
    waiting.push(map);
  }
  $('empty').hidden = maps.length > 0;
  convertWaiting();
}

async function convertWaiting() {
  if (converting) return;
  converting = true;
  try {
    while (waiting.length > 0) {
      const map = waiting.shift();
      const failed = await convertOne(map);
      if (failed && !$('keep-going').checked) {
        for (const left of waiting.splice(0)) {
          left.record = kNotTriedRecord;
          left.card.showReason('not tried', `Not tried: ${printable(map.path)} failed before it, and "Keep going" is off.`);
        }
      }
      await showTotal();
      updateButtons();
    }
  } finally {
    converting = false;
    updateButtons();
  }
}

// Converts `map` and shows the outcome on its card; true when it failed.
async function convertOne(map) {
  map.output = null;
  if (isConvertedMapName(map.path)) {
    map.record = kSkippedRecord;
    map.card.showReason('skipped', 'Skipped: already a converted map (its name ends in -Unreal.t3d).');
    return false;
  }
  if (renames?.error) {
    map.record = kNotTriedRecord;
    map.card.showReason('not tried', `Not converted: the renames file is wrong: ${printable(renames.error)}`);
    return false;
  }
  map.card.start();
  const answer = await client.convert(map.file, map.path, options(), {
    onProgress: (percent) => map.card.setProgress(percent),
    onMessage: (text) => map.card.addMessage(text),
  });
  if (answer.type === 'refused') {
    map.record = kFailedRecord;
    map.card.showReason('failed', answer.reason);
    return true;
  }
  map.record = answer.record;
  if (answer.summary.outcome === 'converted') {
    const blob = new Blob([answer.output]);
    map.output = { blob, name: answer.summary.output, crc: answer.crc, size: blob.size };
  }
  map.card.showResult(answer, () => download(map.output.blob, baseName(map.output.name)));
  return answer.summary.outcome !== 'converted';
}

async function showTotal() {
  const done = maps.filter((map) => map.record);
  const total = await client.total(done.map((map) => map.record), done.map((map) => map.path));
  $('total').hidden = false;
  // A worker that broke down on the total gives none: the last one stays.
  if (total) $('total-body').replaceChildren(totalView(total));
}

function updateButtons() {
  $('download-all').disabled = !maps.some((map) => map.output);
  $('convert-again').disabled = maps.length === 0 || converting;
  $('clear').disabled = maps.length === 0 || converting;
}

function downloadAll() {
  const files = maps.filter((map) => map.output).map((map) => ({
    name: map.output.name, data: map.output.blob, size: map.output.size, crc: map.output.crc,
  }));
  try {
    download(new Blob(zipParts(files), { type: 'application/zip' }), 't3dconv-Unreal-maps.zip');
    $('zip-error').textContent = '';
  } catch (error) {
    $('zip-error').textContent = `No .zip: ${error.message}. Download the maps one by one.`;
  }
}

function convertAgain() {
  for (const map of maps) {
    map.record = null;
    map.card.setOutcome('waiting');
    waiting.push(map);
  }
  convertWaiting();
}

function clearAll() {
  maps.splice(0);
  $('cards').replaceChildren();
  $('total').hidden = true;
  $('empty').hidden = false;
  updateButtons();
}

async function chooseRenames(file) {
  if (!file) {
    renames = null;
    $('renames-status').textContent = '';
    return;
  }
  const text = new Uint8Array(await file.arrayBuffer());
  const error = await client.checkRenames(file.name, text);
  renames = { name: file.name, text, error };
  $('renames-status').textContent = error ? `Wrong: ${printable(error)}` : `${printable(file.name)}: right`;
  $('renames-status').className = error ? 'error' : 'ok';
}

function listen() {
  const drop = $('drop');
  for (const type of ['dragenter', 'dragover']) {
    drop.addEventListener(type, (event) => {
      event.preventDefault();
      drop.classList.add('over');
    });
  }
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', async (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    addMaps(await filesOfDrop(event.dataTransfer));
    updateButtons();
  });
  for (const id of ['pick-maps', 'pick-folder']) {
    $(id).addEventListener('change', (event) => {
      addMaps(filesOfInput(event.target.files));
      event.target.value = '';
      updateButtons();
    });
  }
  $('renames').addEventListener('change', (event) => chooseRenames(event.target.files[0]));
  $('renames-clear').addEventListener('click', () => {
    $('renames').value = '';
    chooseRenames(null);
  });
  $('download-all').addEventListener('click', downloadAll);
  $('convert-again').addEventListener('click', convertAgain);
  $('clear').addEventListener('click', clearAll);
}

listen();
updateButtons();
client.version().then((version) => { $('version').textContent = `t3dconv ${version}`; });

// For the page's tests: the maps and their plans.
self.t3dconvPage = {
  maps,
  idle: () => !converting && waiting.length === 0,
  planOf: (path) => maps.find((map) => map.path === path)?.card.plan ?? null,
};
