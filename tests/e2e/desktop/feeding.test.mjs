// Feeding files to the pet on the real host: files dropped on the window (a GTK drag source and
// xdotool), the confirmation dialog, the real trash folder and the "tafu:files-eaten" event.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFile } from 'node:child_process';
import { mkdirSync, writeFileSync, existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { coverWorkArea, startDesktop, startHost, sleep, waitFor } from './harness.mjs';

// A window that drags the files named on its command line as a text/uri-list.
const dragSource = `
import sys, gi
gi.require_version('Gtk', '3.0')
from gi.repository import Gtk, Gdk, GLib
paths = sys.argv[1:]
win = Gtk.Window(title='tafu-drag-source')
win.set_default_size(160, 120)
win.move(20, 20)
win.set_keep_above(True)
box = Gtk.EventBox()
box.add(Gtk.Label(label='drag me'))
win.add(box)
box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [Gtk.TargetEntry.new('text/uri-list', 0, 0)], Gdk.DragAction.COPY | Gdk.DragAction.MOVE)
box.connect('drag-data-get', lambda w, ctx, sel, info, time: sel.set_uris([GLib.filename_to_uri(p) for p in paths]))
box.connect('drag-end', lambda *a: print('drag-end', flush=True))
win.connect('destroy', Gtk.main_quit)
win.show_all()
print('ready', flush=True)
Gtk.main()
`;

// The texts of the host's open dialogs, read through the accessibility bus.
const dialogLabels = `
import gi, json
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi
def labels(node, out):
    if node.get_role_name() == 'label' and node.get_name():
        out.append(node.get_name())
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child:
            labels(child, out)
    return out
found = []
desktop = Atspi.get_desktop(0)
for i in range(desktop.get_child_count()):
    app = desktop.get_child_at_index(i)
    if not app or app.get_name() != 'com.harbornine.tafupet':
        continue
    for j in range(app.get_child_count()):
        win = app.get_child_at_index(j)
        if win and win.get_role_name() in ('alert', 'dialog'):
            found.append(labels(win, []))
print(json.dumps(found))
`;

const trashDir = () => join(process.env.XDG_DATA_HOME || join(process.env.HOME, '.local', 'share'), 'Trash');
const trashed = () => (existsSync(join(trashDir(), 'files')) ? readdirSync(join(trashDir(), 'files')) : []);
const trashInfos = () => (existsSync(join(trashDir(), 'info')) ? readdirSync(join(trashDir(), 'info')) : []);

describe('feeding files', () => {
  let desktop, host, folder;
  let round = 0;

  before(async () => {
    desktop = await startDesktop();
    host = await startHost(desktop);
    // These tests drive the host's drop and dialogs, taking the whole work area themselves: the page's
    // own input region and paint area, which would replace that at their next change, stay out.
    await coverWorkArea(host);
    await host.evaluate(`window.__eaten = [];
      window.__TAFU_BRIDGE__.listen('tafu:files-eaten', (e) => window.__eaten.push(e.payload));`);
    folder = join(process.env.HOME, 'feeding');
    mkdirSync(folder, { recursive: true });
  });
  after(async () => {
    await host?.stop();
    await desktop?.stop();
  });

  function makeFiles(names) {
    const dir = join(folder, `round-${++round}`);
    mkdirSync(dir);
    return names.map((name) => {
      const path = join(dir, name);
      writeFileSync(path, name);
      return path;
    });
  }

  // Drags `paths` from the source window onto the middle of the overlay, which takes input only
  // once the drag has left the source (it lies under the overlay otherwise).
  async function drop(paths) {
    const source = spawn('/usr/bin/python3', ['-c', dragSource, ...paths], {
      env: desktop.env,
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    let said = '';
    source.stdout.on('data', (d) => (said += d));
    try {
      await waitFor(() => said.includes('ready'), 'the drag source to start');
      const id = await waitFor(
        async () => (await desktop.x('xdotool', 'search', '--onlyvisible', '--name', '^tafu-drag-source$')).trim(),
        'the drag source',
      );
      const geometry = await desktop.x('xdotool', 'getwindowgeometry', '--shell', id.split('\n')[0]);
      const field = (k) => Number(new RegExp(`${k}=(\\d+)`).exec(geometry)[1]);
      const [sx, sy] = [field('X') + 60, field('Y') + 50];
      await desktop.x('xdotool', 'mousemove', String(sx), String(sy));
      await sleep(100);
      await desktop.x('xdotool', 'mousedown', '1');
      for (let i = 1; i <= 5; i++) {
        await desktop.x('xdotool', 'mousemove', String(sx + i * 8), String(sy + i * 8));
        await sleep(30);
      }
      await host.invoke('set_ignore_mouse', { ignore: false });
      for (let i = 1; i <= 12; i++) {
        await desktop.x('xdotool', 'mousemove', String(sx + 40 + i * 45), String(sy + 40 + i * 25));
        await sleep(40);
      }
      await desktop.x('xdotool', 'mouseup', '1');
      // The drop's data is asked for after the button goes up.
      await waitFor(() => said.includes('drag-end'), 'the end of the drag');
    } finally {
      source.kill();
    }
  }

  async function dialogTexts() {
    const { stdout } = await new Promise((resolve, reject) => {
      execFile('/usr/bin/python3', ['-c', dialogLabels], { env: desktop.env, timeout: 15000 }, (error, stdout) =>
        error ? reject(error) : resolve({ stdout }),
      );
    });
    return JSON.parse(stdout);
  }

  async function answerDialog(keys) {
    const id = await waitFor(
      async () => (await desktop.x('xdotool', 'search', '--onlyvisible', '--name', '^投喂塔芙$')).trim(),
      'the confirmation dialog',
      15000,
    );
    await desktop.x('xdotool', 'windowactivate', '--sync', id.split('\n')[0]);
    await sleep(200);
    await desktop.x('xdotool', 'key', '--clearmodifiers', keys);
    await host.invoke('set_ignore_mouse', { ignore: true });
  }

  const eaten = () => host.evaluate('return window.__eaten');

  test('dropping 7 files and answering Yes moves all 7 to the trash and emits count 7', async () => {
    const names = ['a.txt', 'b.txt', 'it\'s a "name".txt', '塔芙 文件.txt', 'two\nlines.txt', 'f.log', 'g'];
    const paths = makeFiles(names);
    await drop(paths);
    const [question] = await waitFor(
      async () => ((await dialogTexts()).length ? dialogTexts() : null),
      'the question',
      15000,
    );
    assert.deepEqual(
      question,
      [`确定把这 7 个文件喂给塔芙并移入回收站吗？\n\n${names.slice(0, 5).join(', ')}`],
      'the count and the first five names',
    );
    await answerDialog('alt+y');
    const events = await waitFor(async () => ((await eaten()).length ? eaten() : null), 'the files-eaten event', 15000);
    assert.deepEqual(events, [{ count: 7, firstName: 'a.txt' }]);
    for (const p of paths) assert.ok(!existsSync(p), `${p} left its folder`);
    const inTrash = trashed();
    for (const name of names) assert.ok(inTrash.includes(name), `${JSON.stringify(name)} is in the trash: ${inTrash}`);
    for (const name of names) {
      const info = readFileSync(join(trashDir(), 'info', `${name}.trashinfo`), 'utf8');
      assert.match(
        info,
        /^\[Trash Info\]\nPath=.+\nDeletionDate=/,
        `the info file of ${JSON.stringify(name)} says where it came from`,
      );
    }
  });

  test('answering No moves nothing and emits nothing', async () => {
    const kept = makeFiles(['keep-1.txt', 'keep-2.txt']);
    const before = trashInfos().length;
    await drop(kept);
    await answerDialog('alt+n');
    // A later feeding that is answered Yes shows that the No left no event behind.
    const marker = makeFiles(['marker.txt']);
    await drop(marker);
    await answerDialog('alt+y');
    const events = await waitFor(async () => ((await eaten()).length > 1 ? eaten() : null), 'the marker event', 15000);
    assert.deepEqual(events.slice(1), [{ count: 1, firstName: 'marker.txt' }], 'no event for the refused feeding');
    for (const p of kept) assert.ok(existsSync(p), `${p} is still there`);
    assert.equal(trashInfos().length, before + 1);
  });

  test('pick_files_to_eat opens the file chooser with its title and feeds the chosen file', async () => {
    const [path] = makeFiles(['picked.txt']);
    assert.deepEqual(await host.invoke('pick_files_to_eat', {}), { ok: true, value: null }, 'resolves at once');
    const id = await waitFor(
      async () =>
        (
          await desktop.x('xdotool', 'search', '--onlyvisible', '--name', '^选择无用文件喂给塔芙（安全移入回收站）$')
        ).trim(),
      'the file chooser',
      15000,
    );
    await desktop.x('xdotool', 'windowactivate', '--sync', id.split('\n')[0]);
    await sleep(300);
    await desktop.x('xdotool', 'key', '--clearmodifiers', 'ctrl+l');
    await sleep(200);
    await desktop.x('xdotool', 'type', '--delay', '20', path);
    await sleep(200);
    await desktop.x('xdotool', 'key', 'Return');
    await answerDialog('alt+y');
    const events = await waitFor(
      async () => ((await eaten()).length > 2 ? eaten() : null),
      'the picked file event',
      15000,
    );
    assert.deepEqual(events.at(-1), { count: 1, firstName: 'picked.txt' });
    assert.ok(!existsSync(path));
  });
});
