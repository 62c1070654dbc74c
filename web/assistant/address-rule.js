// The one rule for an address the user types in (a chat service of their own; a calendar server
// later): https, or plain http to this machine only, and nothing a URL parser could read two ways
// (user info, a backslash, spaces or control characters). The host's relay holds every address to
// the same rule on the address it really connects to; the page refuses before saving, and sends the
// normalised address only.

/** The line that says the rule, shown where such an address is refused. */
export const ADDRESS_RULE_LINE =
  '接口地址需以 https:// 开头（本机地址可用 http://），且不能带用户名、密码、反斜杠或空格。';

/** The chat's failure line when its custom address is refused by the rule. */
export const REFUSED_ADDRESS_CHAT_LINE =
  '自定义灵感接口的地址塔芙不能发：' + ADDRESS_RULE_LINE + '去「设置 → 生日、城市与灵感设置」改一下吧～';

const LOOPBACK_HOST = /^(localhost|127(?:\.\d{1,3}){3}|\[::1\])$/i;
// Backslash, ASCII control characters and any white space: a parser may drop or reread them.
// eslint-disable-next-line no-control-regex
const AMBIGUOUS = /[\\\s\u0000-\u001f\u007f]/u;

/**
 * `text` judged by the rule: `{ ok: true, href }` with the normalised address to store and send, or
 * `{ ok: false }`. Surrounding white space is the field's, not the address's.
 */
export function checkAddress(text) {
  const raw = String(text ?? '').trim();
  if (raw === '' || AMBIGUOUS.test(raw)) return { ok: false };
  let parsed;
  try {
    parsed = new URL(raw);
  } catch {
    return { ok: false };
  }
  // Any user info at all, even an empty one that the parser drops.
  const authority = /^[a-z][a-z0-9+.-]*:\/*([^/?#]*)/iu.exec(raw);
  if (parsed.username !== '' || parsed.password !== '' || (authority && authority[1].includes('@'))) {
    return { ok: false };
  }
  const secure = parsed.protocol === 'https:';
  const local = parsed.protocol === 'http:' && LOOPBACK_HOST.test(parsed.hostname);
  if (!secure && !local) return { ok: false };
  return { ok: true, href: parsed.href };
}
