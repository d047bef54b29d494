/*
 * Reports the crossing, then sets the shared world flag.
 */
#include "runner/transicionNether.h"

#include "runner/RunReactions.h"
#include "save/ProcessFlags.h"

void transicionNether::OnTriggerEnter2D(engine::GameObject& other) {
    if (other.tag != "Player")
        return;
    if (auto* sc = scene().findFirst<RunReactions>())
        sc->TransicionNether();
    // movimientoFondo swaps its art by this in its Update.
    save::flags.inNether = entrada;
}
