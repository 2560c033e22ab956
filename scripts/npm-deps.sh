#!/bin/bash
# Installs the npm packages package-lock.json pins, when node_modules is
# older than the lock: fast-png, which the web page ships to decode a
# previewed picture, and what the browser test needs (playwright-core
# drives the machine's own Chromium and downloads no browser).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ ! "$root/node_modules/.package-lock.json" -nt "$root/package-lock.json" ]; then
  (cd "$root" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund) >&2
fi
