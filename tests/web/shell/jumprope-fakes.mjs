// Small stand-ins for the bar's and the companion's document: elements with a class list, text and
// listeners, and a window that records its listeners.

export function fakeElement(id, classes = []) {
  const set = new Set(classes);
  const listeners = {};
  return {
    id,
    textContent: '',
    classList: {
      contains: (c) => set.has(c),
      add: (c) => set.add(c),
      remove: (c) => set.delete(c),
      toggle: (c, on) => (on ? set.add(c) : set.delete(c)),
    },
    addEventListener: (type, fn) => (listeners[type] ||= []).push(fn),
    dispatch(type, event = {}) {
      const e = { type, stopPropagation() {}, preventDefault() {}, ...event };
      for (const fn of listeners[type] || []) fn(e);
      return e;
    },
  };
}

export function fakeDoc(ids, hidden = []) {
  const els = {};
  for (const id of ids) els[id] = fakeElement(id, hidden.includes(id) ? ['hidden'] : []);
  return { els, getElementById: (id) => els[id] || null };
}

export function fakeWin() {
  const listeners = {};
  return {
    addEventListener: (type, fn) => (listeners[type] ||= []).push(fn),
    /** Dispatches a key-down; answers whether its default action was prevented. */
    key(key, extra = {}) {
      let prevented = false;
      const e = { key, code: key === ' ' ? 'Space' : key, preventDefault: () => (prevented = true), ...extra };
      for (const fn of listeners.keydown || []) fn(e);
      return prevented;
    },
  };
}
