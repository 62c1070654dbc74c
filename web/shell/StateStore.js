import { STORAGE_KEY, SECRET_FIELDS, parseState, serializeState, fitRecord } from './state.js';

const SECRET_WHAT = { aiApiKey: 'AI 密钥', feishuCaldavPass: '飞书日历的专属密码' };

// The host's refusal when no Secret Service is on the session bus at all (dbus-daemon's words, then
// dbus-broker's): nothing can be stored, so nothing stored is lost either.
const NO_SECRET_SERVICE = /ServiceUnknown|org\.freedesktop\.secrets was not provided|is not activatable/;

const secretWhat = (name) => SECRET_WHAT[name] || '密钥';

/**
 * What the pet says when the host could not store the secret `name`: there is no keyring to keep
 * it, or (with the host's `failure` text naming another cause) the keyring did not take it.
 */
export function secretUnsavedLine(name, failure) {
  if (failure && !NO_SECRET_SERVICE.test(failure))
    return '钥匙环没有应答（可能锁着在等解锁），' + secretWhat(name) + '这次能用，但没存进去，重启塔芙后要重新填写哦～';
  return (
    '系统里没有能保存密钥的钥匙环（比如 gnome-keyring），' +
    secretWhat(name) +
    '这次能用，但存不下来，重启塔芙后要重新填写哦～'
  );
}

/** What the pet says when the keyring did not give back the secrets `names`: they may well be stored. */
export function secretUnreadLine(names) {
  return (
    '钥匙环没有应答（可能锁着在等解锁），没能读出保存的' +
    names.map(secretWhat).join('和') +
    '，这次先当没填；存过的不会丢，解锁钥匙环后重启塔芙就能读到～'
  );
}

/**
 * Keeps the state record in local storage and its two secrets in the host's protected storage.
 *
 * The secrets are read asynchronously at start. Until a secret's first read has finished, saves leave
 * it alone: the in-memory value is still the empty default, and writing it would delete the stored one.
 * A write the host refuses (no Secret Service) keeps the value in memory for this run and is told to
 * `onSecretUnsaved`, so that the user hears it will not be kept. A read that fails counts as nothing
 * stored, which saves then leave alone; unless no Secret Service exists at all, the names are told
 * once to `onSecretUnread`, so that the user does not take a keyring that did not answer for a lost key.
 */
export class StateStore {
  /**
   * @param {Storage|null} storage local storage, or null where none is available
   * @param {() => object|null} getBridge answers the bridge object (or null in browser preview)
   * @param {{onTrimmed?: () => void, onSaveFailed?: () => void, onSecretUnsaved?: (name, failure) => void,
   *   onSecretUnread?: (names) => void}} tell
   *   called when a save had to take old entries out to fit, once when writing fails (again only
   *   after a save succeeded), with a secret's name and the host's refusal when it could not store it,
   *   and with the names of the secrets the keyring did not give back
   */
  constructor(storage, getBridge = () => null, tell = {}) {
    this.storage = storage;
    this.getBridge = getBridge;
    this.tell = tell;
    this.failing = false;
    this.liveAccessories = null;
    this.state = parseState(this.readText());
    this.secrets = {};
    for (const name of SECRET_FIELDS) this.secrets[name] = { ready: false, written: '' };
    this.secretsReady = Promise.resolve();
  }

  readText() {
    try {
      return this.storage ? this.storage.getItem(STORAGE_KEY) : null;
    } catch {
      return null;
    }
  }

  /** Reads both secrets once; resolves when both reads have finished (at once without a host). */
  loadSecrets() {
    const bridge = this.getBridge();
    if (!bridge || typeof bridge.readSecret !== 'function') {
      // Browser preview: the secrets last only as long as the page runs; nothing to protect.
      for (const name of SECRET_FIELDS) this.secrets[name].ready = true;
      return this.secretsReady;
    }
    const unread = [];
    this.secretsReady = Promise.all(
      SECRET_FIELDS.map(async (name) => {
        let stored;
        try {
          stored = String((await bridge.readSecret(name)) ?? '');
        } catch (e) {
          stored = '';
          if (!NO_SECRET_SERVICE.test(String((e && e.message) || e))) unread.push(name);
        }
        const entry = this.secrets[name];
        entry.written = stored;
        entry.ready = true;
        // A value a feature set while the read was pending is newer than the stored one: keep it.
        if (this.state[name] === '') this.state[name] = stored;
        else this.writeSecretIfChanged(name);
      }),
    ).then(() => {
      if (unread.length && typeof this.tell.onSecretUnread === 'function')
        this.tell.onSecretUnread(SECRET_FIELDS.filter((name) => unread.includes(name)));
    });
    return this.secretsReady;
  }

  /**
   * Writes the whole record at once, within its size bound. A failed write leaves the values in
   * memory and is told once; the next save tries again.
   */
  save() {
    if (fitRecord(this.state, this.liveAccessories) && typeof this.tell.onTrimmed === 'function') this.tell.onTrimmed();
    try {
      if (this.storage) this.storage.setItem(STORAGE_KEY, serializeState(this.state, this.liveAccessories));
      this.failing = false;
    } catch {
      if (!this.failing && typeof this.tell.onSaveFailed === 'function') this.tell.onSaveFailed();
      this.failing = true;
    }
    for (const name of SECRET_FIELDS) this.writeSecretIfChanged(name);
  }

  writeSecretIfChanged(name) {
    const entry = this.secrets[name];
    if (!entry.ready) return;
    const value = String(this.state[name] ?? '');
    if (value === entry.written) return;
    entry.written = value;
    const bridge = this.getBridge();
    if (!bridge || typeof bridge.writeSecret !== 'function') return;
    Promise.resolve(bridge.writeSecret(name, value)).then(
      (failure) => {
        if (failure && value && typeof this.tell.onSecretUnsaved === 'function')
          this.tell.onSecretUnsaved(name, failure);
      },
      () => {},
    );
  }
}
