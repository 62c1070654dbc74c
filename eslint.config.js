// Lint for the page, its tests and the benchmarks. Formatting is prettier's job, not eslint's.
import js from "@eslint/js";
import globals from "globals";

export default [
  { ignores: ["build*/", "web-dist/", "node_modules/", "test-results/"] },
  js.configs.recommended,
  {
    languageOptions: { ecmaVersion: 2024, sourceType: "module" },
    rules: {
      // A leading underscore marks a parameter kept for its position in a callback signature.
      "no-unused-vars": ["error", { argsIgnorePattern: "^_", caughtErrors: "none" }],
    },
  },
  { files: ["web/**/*.js"], languageOptions: { globals: { ...globals.browser } } },
  { files: ["web/build.mjs", "tests/**", "bench/**"], languageOptions: { globals: { ...globals.node } } },
  // Scripts evaluated inside Chromium by the page tests and benchmarks see the browser's globals.
  { files: ["tests/e2e/**", "bench/**"], languageOptions: { globals: { ...globals.browser, ...globals.node } } },
  {
    // The engine is a library the shell drives: it never reaches up into the shell or the line tables.
    files: ["web/engine/**/*.js"],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            { group: ["**/shell/**", "**/shell"], message: "The engine must not import the shell." },
            { group: ["**/dialogues/**", "**/dialogues"], message: "The engine must not import the line tables." },
          ],
        },
      ],
    },
  },
];
