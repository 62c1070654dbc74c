// The AI engine: OpenAI-compatible chat completions with the user's provider and the free line.
// (Being built: the signatures are fixed; until then every call answers "no text".)

/** One request to one endpoint; resolves with {text, status, error}. */
// eslint-disable-next-line no-unused-vars
export async function callTafuAIEndpoint(url, model, apiKey, messages, maxTokens, temperature, timeoutMs = 9500) {
  return { text: null, status: 0, error: 'no_config' };
}

/**
 * Sends `messages` ({role, content} records) to the chosen provider, falling back to the free line.
 * options: {maxTokens = 220, temperature = 0.85, returnMeta = false, timeoutMs = 9500}; resolves with
 * the trimmed reply text or null, or with {text, status, error} when `returnMeta` is true.
 */

export async function callTafuAI(app, messages, options = {}) {
  const result = { text: null, status: 0, error: 'no_config' };
  return options.returnMeta ? result : null;
}
