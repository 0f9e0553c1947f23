// Runs the page-script tests under Node's test runner, after making sure their packages are
// installed: without node_modules every test would fail on its first import.
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
if (!existsSync(join(here, 'node_modules', 'jsdom', 'package.json'))) {
  console.error(
    `tests/scripts: node_modules is missing; install the test packages first with\n` +
      `  npm ci --prefix ${here}`
  );
  process.exit(1);
}
if (!process.env.KOVALIN_RENDER_SCRIPTS) {
  console.error(
    'tests/scripts: set KOVALIN_RENDER_SCRIPTS to the kovalin-render-scripts program ' +
      '(CTest does this)'
  );
  process.exit(1);
}
const tests = process.argv.slice(2);
const run = spawnSync(process.execPath, ['--test', ...tests], { stdio: 'inherit', cwd: here });
process.exit(run.status === null ? 1 : run.status);
