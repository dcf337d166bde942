// The maps a user hands the page: files picked or dropped one by one are
// all taken (one that is no map gets a card saying so), from a folder only
// the .t3d files, in the order of their paths.

function isMapName(name) {
  return name.toLowerCase().endsWith('.t3d');
}

// Whether `name` is an output of an earlier conversion, which converting
// again would corrupt: as the program takes it on Windows, where most
// users are, in any case.
export function isConvertedMapName(name) {
  return name.toLowerCase().endsWith('-unreal.t3d');
}

// [{file, path}] of the files of an <input type=file> (with or without
// webkitdirectory: a folder's files have a webkitRelativePath).
export function filesOfInput(fileList) {
  const files = [...fileList].map((file) => ({ file, path: file.webkitRelativePath || file.name }));
  const fromFolder = files.some(({ file }) => file.webkitRelativePath);
  return sortByPath(fromFolder ? files.filter(({ path }) => isMapName(path)) : files);
}

function sortByPath(files) {
  return files.sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));
}

function readEntries(reader) {
  return new Promise((resolve, reject) => reader.readEntries(resolve, reject));
}

function fileOf(entry) {
  return new Promise((resolve, reject) => entry.file(resolve, reject));
}

// The .t3d files below a dropped folder's entry, with their paths.
async function filesOfFolder(entry) {
  const found = [];
  const reader = entry.createReader();
  // readEntries gives a folder's entries a batch at a time, until none.
  for (let batch = await readEntries(reader); batch.length > 0; batch = await readEntries(reader)) {
    for (const child of batch) {
      if (child.isDirectory) {
        found.push(...(await filesOfFolder(child)));
      } else if (child.isFile && isMapName(child.name)) {
        found.push({ file: await fileOf(child), path: child.fullPath.replace(/^\//, '') });
      }
    }
  }
  return found;
}

// [{file, path}] of a drop: files as they are, folders walked.
export async function filesOfDrop(dataTransfer) {
  const entries = [...dataTransfer.items].map((item) => item.webkitGetAsEntry?.()).filter(Boolean);
  if (entries.length === 0) return filesOfInput(dataTransfer.files);
  const found = [];
  for (const entry of entries) {
    if (entry.isDirectory) {
      found.push(...sortByPath(await filesOfFolder(entry)));
    } else if (entry.isFile) {
      found.push({ file: await fileOf(entry), path: entry.name });
    }
  }
  return found;
}
