// The settings this page was built with: outside addresses, the built-in key, the version. The
// bundler fills them in from web/build-settings.json and the build's own --setting values. Tests
// point them at their loopback servers by setting `__TAFU_TEST_SETTINGS__` on the global object
// before the page's scripts run; only known names with values of the built-in type are taken.

/* global __TAFU_BUILD_SETTINGS__ */
// The page's sources loaded unbundled (module tests) have no build: every address is empty there.
const UNBUNDLED = {
  ZHIPU_API_BASE: '',
  SILICONFLOW_API_BASE: '',
  DEEPSEEK_API_BASE: '',
  WEATHER_SERVICE_BASE: '',
  POLLINATIONS_HOST: '',
  BUILTIN_ZHIPU_KEY: '',
  LOCAL_MODEL_ADDRESSES: [],
  UPDATE_MANIFEST_URLS: [],
  PRODUCT_SITE_URL: '',
  TAFU_VERSION: '0.0.0',
};

const built = typeof __TAFU_BUILD_SETTINGS__ === 'object' ? __TAFU_BUILD_SETTINGS__ : UNBUNDLED;

function sameType(a, b) {
  if (Array.isArray(a)) return Array.isArray(b) && b.every((item) => typeof item === 'string');
  return typeof a === typeof b;
}

/** The value of one build setting, or a test's replacement for it. */
export function buildSetting(name) {
  if (!Object.prototype.hasOwnProperty.call(built, name)) throw new Error(`unknown build setting ${name}`);
  const overrides = globalThis.__TAFU_TEST_SETTINGS__;
  if (overrides && Object.prototype.hasOwnProperty.call(overrides, name) && sameType(built[name], overrides[name])) {
    return overrides[name];
  }
  return built[name];
}
