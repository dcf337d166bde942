// Makes the page that browsers open: web/index.html and style.css as they
// are, and the JavaScript of web/src (ES modules) joined into two classic
// scripts, which load from a local folder (file://) too, where browsers
// load no module and start no worker from a file:
//   t3dconv-page.js           the page (from src/page.js);
//   t3dconv-worker-source.js  the worker's whole script (the WebAssembly
//                             module's loader, t3dconv-engine.js, then
//                             src/worker.js) as a string, from which the
//                             page starts the worker through a Blob.
//
//   node web/build.mjs ENGINE_JS OUT_DIR
//
// The modules keep to a subset that joining needs no parser for: imports
// are `import { a, b } from './name.js';` on one line, and exports are
// `export` before a top-level function, class or const. Each module becomes
// a function whose result is the object of its exports.
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const webDir = dirname(fileURLToPath(import.meta.url));
const sourceDir = join(webDir, 'src');

const kImport = /^import \{([^}]*)\} from '\.\/([\w-]+)\.js';$/;
const kExport = /^export (?:async )?(?:function\*? |class |const |let )(\w+)/;

function readModule(name) {
  const lines = readFileSync(join(sourceDir, `${name}.js`), 'utf8').split('\n');
  const imports = [];
  const exports = [];
  const body = lines.map((line, i) => {
    const imported = kImport.exec(line);
    if (imported) {
      imports.push(imported[2]);
      return `const {${imported[1]}} = modules['${imported[2]}'];`;
    }
    const exported = kExport.exec(line);
    if (exported) {
      exports.push(exported[1]);
      return line.slice('export '.length);
    }
    if (/^\s*(import|export)\b/.test(line)) throw new Error(`src/${name}.js:${i + 1}: an import or export this build does not know`);
    return line;
  });
  return { name, imports, exports, body: body.join('\n') };
}

// The modules `entry` needs, each after those it imports.
function modulesOf(entry) {
  const ordered = [];
  const visiting = new Set();
  const visit = (name) => {
    if (ordered.some((m) => m.name === name)) return;
    if (visiting.has(name)) throw new Error(`src/${name}.js imports itself through others`);
    visiting.add(name);
    const module = readModule(name);
    module.imports.forEach(visit);
    ordered.push(module);
  };
  visit(entry);
  return ordered;
}

function bundle(entry) {
  const parts = modulesOf(entry).map((m) =>
    `// ---- src/${m.name}.js\nmodules['${m.name}'] = (() => {\n${m.body}\nreturn { ${m.exports.join(', ')} };\n})();`);
  return `// Made by web/build.mjs from web/src: edit those.\n(() => {\n'use strict';\nconst modules = {};\n${parts.join('\n')}\n})();\n`;
}

const [engineJs, outDir] = process.argv.slice(2);
if (!engineJs || !outDir) {
  console.error('usage: node web/build.mjs ENGINE_JS OUT_DIR');
  process.exit(2);
}
mkdirSync(outDir, { recursive: true });
for (const file of ['index.html', 'style.css']) copyFileSync(join(webDir, file), join(outDir, file));
writeFileSync(join(outDir, 't3dconv-page.js'), bundle('page'));
const workerSource = `${readFileSync(engineJs, 'utf8')}\n${bundle('worker')}`;
writeFileSync(join(outDir, 't3dconv-worker-source.js'),
  `// Made by web/build.mjs: the worker's script, which the page starts from a Blob.\nself.t3dconvWorkerSource = ${JSON.stringify(workerSource)};\n`);
