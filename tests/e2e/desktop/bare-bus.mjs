// A session bus of the test's own that starts no service (neither gnome-keyring nor anything else is
// activated): the only owners of a name are those the test runs. Also a start script that keeps every
// line the pet says in window.__said.
import { spawn } from 'node:child_process';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';

const BARE_BUS = `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`;

/**
 * Starts a bare bus with its configuration in `folder`; answers {env, daemon}: the environment that
 * points a program at it, and the daemon to stop.
 */
export async function startBareBus(folder) {
  const config = join(folder, 'bare-bus.conf');
  await writeFile(config, BARE_BUS);
  const daemon = spawn('dbus-daemon', [`--config-file=${config}`, '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const address = await new Promise((resolve, reject) => {
    daemon.stdout.once('data', (d) => resolve(String(d).trim()));
    daemon.once('exit', () => reject(new Error('dbus-daemon exited')));
  });
  return { env: { DBUS_SESSION_BUS_ADDRESS: address }, daemon };
}

/** A start script keeping every line the pet says in window.__said. */
export const KEEP_LINES_SCRIPT = `
  window.__said = [];
  new MutationObserver(() => {
    const text = document.getElementById('speech-text')?.textContent;
    if (text && window.__said.at(-1) !== text) window.__said.push(text);
  }).observe(document, { subtree: true, childList: true, characterData: true });`;
