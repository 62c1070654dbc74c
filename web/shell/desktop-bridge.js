// The bridge object `tafuDesktop`: the page's one entry to the host's commands and events, built over
// the host's document-start script object ({invoke, listen}). Members never throw to their callers
// except where a caller needs the failure (self-update, reading a secret).

const nothing = () => undefined;

/** Builds the bridge object over `raw`, or answers null when `raw` lacks invoke or listen. */
export function buildDesktopBridge(raw) {
  if (!raw || typeof raw.invoke !== 'function' || typeof raw.listen !== 'function') return null;

  const invoke = (command, args) => {
    try {
      return Promise.resolve(raw.invoke(command, args));
    } catch (e) {
      return Promise.reject(e);
    }
  };
  const fireAndForget = (command, args) => invoke(command, args).then(nothing, nothing);
  const subscribe = (event) => (cb) => {
    if (typeof cb !== 'function') return;
    raw.listen(event, (e) => cb(e ? e.payload : undefined));
  };

  return {
    // The host's script names its platform; one that does not is the Windows host.
    platform: typeof raw.platform === 'string' && raw.platform ? raw.platform : 'windows',
    setIgnoreMouse: (ignore) => fireAndForget('set_ignore_mouse', { ignore: ignore === true }),
    // `rects`: [[x, y, width, height], ...] in whole page pixels; the window takes input only there.
    setInputRegion: (rects) => fireAndForget('set_input_region', { rects: Array.isArray(rects) ? rects : [] }),
    // `area`: [x, y, width, height] in whole page pixels, the part of the window the web view covers;
    // null for the whole window.
    setPaintArea: (area) => fireAndForget('set_paint_area', { area: Array.isArray(area) ? area : null }),
    setWindowPerch: (enabled) => fireAndForget('set_window_perch', { enabled: enabled === true }),
    // Whether the page wants the keyboard now; a host whose overlay takes keys only when asked obeys.
    setKeyboardWanted: (wanted) => fireAndForget('set_keyboard_wanted', { wanted: wanted === true }),
    pickFilesToEat: () => fireAndForget('pick_files_to_eat', {}),
    // `server`: the user's own CalDAV server, "" for the built-in one.
    syncFeishuCaldav: (user, pass, server = '') =>
      invoke('sync_feishu_caldav', {
        user: String(user ?? ''),
        pass: String(pass ?? ''),
        server: String(server ?? ''),
      }).catch(() => ({ ics: '', error: '同步失败' })),
    // `timeoutMs`, when given, is the relay's limit for this exchange (held to 1 to 60 s).
    httpRequest: (opts = {}) =>
      invoke('http_request', {
        url: opts.url,
        method: opts.method || 'GET',
        headers: opts.headers || {},
        body: opts.body ?? null,
        ...(Number.isFinite(opts.timeoutMs)
          ? { timeout_ms: Math.min(60000, Math.max(1000, Math.round(opts.timeoutMs))) }
          : {}),
      }).catch((e) => ({ ok: false, status: 0, text: '', error: String(e && e.message ? e.message : e) })),
    performSelfUpdate: (url) => invoke('perform_self_update', { url }),
    // {able, how: 'system' | 'download' | '', reason, retryHelps}, or null from a host that cannot say.
    selfUpdateSupport: () => invoke('self_update_support', {}).catch(() => null),
    quitApp: () => fireAndForget('quit_app', {}),
    // {session: 'wayland' | 'x11'}, or null from a host that cannot say.
    platformInfo: () => invoke('platform_info', {}).catch(() => null),
    onActiveWindow: subscribe('tafu:active-window'),
    onTrayAction: subscribe('tafu:tray-action'),
    // Once, when no tray host shows the icon a little after the start.
    onTrayUnseen: subscribe('tafu:tray-unseen'),
    onFilesEaten: subscribe('tafu:files-eaten'),
    // {visible}: the tray or a later start hid or showed the pet.
    onVisibility: subscribe('tafu:visibility'),
    // What a clicked desktop notification is about.
    onNotificationClick: subscribe('tafu:notification-click'),
    // {title, body, about} → {shown, error}; error "no_service" where the desktop has none.
    sendNotification: (notice = {}) =>
      invoke('send_notification', {
        title: String(notice.title ?? ''),
        body: String(notice.body ?? ''),
        about: String(notice.about ?? ''),
      }).catch((e) => ({ shown: false, error: String(e && e.message ? e.message : e) })),
    // Resolves the stored text ('' when none is stored); rejects with why it could not be read, so that
    // a keyring that did not answer is not taken for one without the key.
    readSecret: (name) =>
      invoke('read_secret', { name }).then(
        (v) => (typeof v === 'string' ? v : ''),
        (e) => {
          throw new Error(String((e && e.message) || e || '读取失败'));
        },
      ),
    // Resolves '' once stored, or why not (no Secret Service, a locked keyring); never rejects.
    writeSecret: (name, value) =>
      invoke('write_secret', { name, value: String(value ?? '') }).then(
        () => '',
        (e) => String((e && e.message) || e || '保存失败'),
      ),
  };
}
