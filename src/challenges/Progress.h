// The rule of challenge progress: how a report of one of TipoProgreso about a challenge changes
// the saved state. Every game event's report ends here (the run controller's ProgresoMision
// forwards to it); the menu reads the progress back from the store.
#pragma once

namespace engine {
class Prefs;
}

namespace challenges {

// A report of `tipoProgreso` about challenge `numero`: one more unless completed (for a
// challenge in the player's list), completed at once (for one in the list; the menu's
// challenges button then shines, if it was not completed already), or back to 0 unless
// completed. Numbers outside the catalogue and unknown kinds change nothing.
void ProgresoMision(engine::Prefs& prefs, int numero, int tipoProgreso);
// Makes the menu's challenges button shine, to say a challenge was completed.
void BrillarQuests(engine::Prefs& prefs);
// Whether challenge `numero` is done as the menu will show it at its next start: in the player's
// list and marked completed, or held by a slot in progress with its count at its target (which
// the slot then marks). A run announces a challenge when a report makes this true.
bool isCompleted(const engine::Prefs& prefs, int numero);

}  // namespace challenges
