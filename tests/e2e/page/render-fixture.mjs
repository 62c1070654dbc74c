// Installs window.makeRenderPet(canvas, fields): a real TafuPet over `canvas` (sized like the
// window) with the engine's random source seeded, so that a scene repeats exactly. Injected into
// the page as source text before its scripts run, so it must stay self-contained.
export function installRenderFixture() {
  window.makeRenderPet = async function makeRenderPet(canvas, fields = {}) {
    const { TafuPet } = await import('/src/engine/TafuPet.js');
    const { setRandomSource, seededRandom } = await import('/src/engine/random.js');
    setRandomSource(seededRandom(12345));
    const pet = new TafuPet(canvas);
    Object.assign(pet, fields);
    return pet;
  };
}
