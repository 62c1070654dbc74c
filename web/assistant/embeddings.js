// Text embeddings from the Zhipu open platform: the word-guess game's meaning judge.
import { tafuHttpRequest } from './http.js';
import { buildSetting } from './build-settings.js';

const EMBEDDINGS_PATH = '/api/paas/v4/embeddings';
const EMBEDDINGS_TIMEOUT_MS = 10000;

/**
 * The vectors of `texts`, in their order, or null: no key, a failed request, an answer that is not
 * JSON or has no `data` list. `http` is the page's HTTP helper (a test passes its own).
 */
export async function fetchZhipuEmbeddings(texts, key, http = tafuHttpRequest) {
  if (!key) return null;
  const base = String(buildSetting('ZHIPU_API_BASE') || '').replace(/\/+$/, '');
  const result = await http(base + EMBEDDINGS_PATH, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: 'Bearer ' + key },
    body: JSON.stringify({ model: 'embedding-3', input: texts }),
    timeoutMs: EMBEDDINGS_TIMEOUT_MS,
  });
  if (!result || !result.ok || !result.text) return null;
  let answer;
  try {
    answer = JSON.parse(result.text);
  } catch {
    return null;
  }
  if (!answer || !Array.isArray(answer.data)) return null;
  const vectors = [...answer.data]
    .filter((entry) => entry && Array.isArray(entry.embedding))
    .sort((a, b) => (Number(a.index) || 0) - (Number(b.index) || 0))
    .map((entry) => entry.embedding);
  return vectors.length === texts.length ? vectors : null;
}
