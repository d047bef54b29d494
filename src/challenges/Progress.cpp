/*
 * Applies progress reports to the saved challenge state and tells whether a challenge is done.
 * Both work on two values per challenge, a list mark and a progress count, where kCompletado
 * stands for completion. ProgresoMision does not compare a count with its target; isCompleted
 * does, for a challenge held by a slot.
 */
#include "challenges/Progress.h"

#include <string>
#include <utility>

#include "challenges/Catalogo.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "save/SaveKeys.h"

namespace challenges {

void ProgresoMision(engine::Prefs& prefs, int numero, int tipoProgreso) {
    if (!esMision(numero))
        return;
    const std::string progreso = save::Mision(numero);
    const bool enLista = prefs.getInt(save::myList(numero), 0) == 1;
    switch (tipoProgreso) {
        case kAddOne:
            if (enLista && prefs.getInt(progreso, 0) != kCompletado)
                prefs.setInt(progreso, save::plusOne(prefs.getInt(progreso, 0)));
            break;
        case kComplete:
            // Only a challenge that becomes complete lights the menu's "!": one completed long
            // ago (a skin chosen again, another lava pit) has nothing new to tell.
            if (enLista && prefs.getInt(progreso, 0) != kCompletado) {
                prefs.setInt(progreso, kCompletado);
                BrillarQuests(prefs);
            }
            break;
        case kReset:
            // Unlike the other two kinds, a reset does not ask whether the challenge is in the
            // list.
            if (prefs.getInt(progreso, 0) != kCompletado)
                prefs.setInt(progreso, 0);
            break;
        default:
            break;
    }
}

bool isCompleted(const engine::Prefs& prefs, int numero) {
    if (!esMision(numero) || prefs.getInt(save::myList(numero), 0) != 1)
        return false;
    const int progreso = prefs.getInt(save::Mision(numero), 0);
    if (progreso == kCompletado)
        return true;
    constexpr std::pair<save::IntKey, save::IntKey> kSlots[] = {
        {save::Casilla_1, save::PrimeraMision},
        {save::Casilla_2, save::SegundaMision},
        {save::Casilla_3, save::TerceraMision}};
    // The slot must be in state 1 and hold this very challenge. At 3 of 3 it is then done,
    // although its progress is not yet kCompletado.
    for (auto [casilla, mision] : kSlots)
        if (save::read(prefs, casilla) == 1 && save::read(prefs, mision) == numero)
            return progreso >= challenges::mision(numero).total;
    return false;
}

void BrillarQuests(engine::Prefs& prefs) {
    // Writes only when the flag is 0, but logs on every call.
    if (save::read(prefs, save::questsBrillando) == 0)
        prefs.setInt(save::questsBrillando.name, 1);
    engine::log::info("a brillar");
}

}  // namespace challenges
