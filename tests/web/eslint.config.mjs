// The lint of the page's scripts and of the browser test: eslint's recommended rules, with the
// globals that each of them meets where it runs.
import js from '@eslint/js';

const browser = {
  window: 'readonly', document: 'readonly', navigator: 'readonly', location: 'readonly',
  console: 'readonly', performance: 'readonly', setTimeout: 'readonly', clearTimeout: 'readonly',
  requestAnimationFrame: 'readonly', MessageChannel: 'readonly', ImageData: 'readonly',
  Uint8Array: 'readonly', Uint8ClampedArray: 'readonly', Promise: 'readonly', Set: 'readonly',
  Blob: 'readonly', URL: 'readonly', fetch: 'readonly', confirm: 'readonly', Response: 'readonly',
  Headers: 'readonly', ReadableStream: 'readonly', Request: 'readonly', WebAssembly: 'readonly',
  localStorage: 'readonly', sessionStorage: 'readonly', createImageBitmap: 'readonly', CompressionStream: 'readonly',
  OffscreenCanvas: 'readonly', atob: 'readonly', MouseEvent: 'readonly', Math: 'readonly', Number: 'readonly',
  String: 'readonly', Error: 'readonly', JSON: 'readonly', Array: 'readonly', Object: 'readonly',
  TextDecoder: 'readonly', caches: 'readonly', self: 'readonly',
};
// What the program's script (emscripten's runtime) defines around the backend's code.
const runtime = {
  Module: 'writable', FS: 'readonly', IDBFS: 'readonly', HEAPU8: 'readonly', HEAP32: 'readonly',
  HEAPF32: 'readonly', HEAPF64: 'readonly', UTF8ToString: 'readonly',
};
const node = {
  process: 'readonly', Buffer: 'readonly', console: 'readonly', setTimeout: 'readonly',
  clearTimeout: 'readonly', URL: 'readonly',
};

export default [
  js.configs.recommended,
  {
    files: ['src/platform/web/backend.js'],
    languageOptions: { ecmaVersion: 2020, sourceType: 'script', globals: { ...browser, ...runtime } },
  },
  {
    files: ['web/**/*.js'],
    languageOptions: { ecmaVersion: 2020, sourceType: 'script', globals: browser },
  },
  {
    files: ['tests/web/**/*.mjs'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'module', globals: { ...node, ...browser, Module: 'readonly' } },
  },
  {
    rules: {
      'no-unused-vars': ['error', { args: 'none', caughtErrors: 'none' }],
    },
  },
];
