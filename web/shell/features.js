// Features of later parts of the page register their entry points on `app.features` by name
// (openChatPanel, stopRelaxGuide, ...). Callers test for each before use, so the shell runs without them.

/** Calls `features[name](...args)` when it is a function; answers its result, or undefined. */
export function callFeature(features, name, ...args) {
  const fn = features && features[name];
  return typeof fn === 'function' ? fn(...args) : undefined;
}

/** Whether `features` offers `name`. */
export function hasFeature(features, name) {
  return !!features && typeof features[name] === 'function';
}
