#include "challenges/dailyCheck.h"

#include <fmt/format.h>

#include <cassert>
#include <string>

#include "challenges/questController.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/text.h"
#include "save/SaveKeys.h"

void dailyCheck::Awake() {
    assert(comeBack && "the menu's builder wires the come-back notice");
}

void dailyCheck::Start() {
    engine::Prefs& prefs = engine().prefs();
    const std::string guardado = save::read(prefs, save::ultimoDia);
    if (auto dia = engine::Calendar::parse(guardado)) {
        ultimoDia = *dia;
    } else {
        // A day we cannot read (a text written under another date format, say) must not keep the
        // slots from ever being refilled: count it as long past, and the refill writes today.
        engine::log::warn(
            fmt::format("ultimoDia \"{}\" cannot be read; taken as a day long past", guardado));
        ultimoDia = engine::Calendar::minValue();
    }
    const engine::DateTime hoy = engine().calendar().today();
    if (ultimoDia > hoy) {
        // A day still to come was written under a clock set forward. Waiting for it would keep
        // completed slots from refilling until then, so it counts as today: no refill now, and
        // today is recorded so that the refill comes tomorrow.
        engine::log::warn(fmt::format("ultimoDia \"{}\" is after today; taken as today", guardado));
        ultimoDia = hoy;
        prefs.setString(save::ultimoDia.name, engine::Calendar::toText(hoy));
    } else if (hoy >= engine::Calendar::addDays(ultimoDia, 1)) {
        CallDoDaily();
    }
    ComeBackTomorrow();
}

void dailyCheck::CallDoDaily() {
    gameObject().SendMessage("DoDaily");
    if (comeBack->activeSelf())
        comeBack->SetActive(false);
    engine().prefs().setString(save::ultimoDia.name,
                               engine::Calendar::toText(engine().calendar().today()));
}

void dailyCheck::ComeBackTomorrow() {
    const engine::Prefs& prefs = engine().prefs();
    const bool todasCompletas = save::read(prefs, save::Casilla_1) == 2 &&
                                save::read(prefs, save::Casilla_2) == 2 &&
                                save::read(prefs, save::Casilla_3) == 2;
    if (!todasCompletas || comeBack->activeSelf())
        return;
    comeBack->SetActive(true);
    if (!questController::lleno)
        return;
    if (engine::GameObject* hijo = comeBack->child(0))
        if (auto* aviso = hijo->GetComponent<engine::Text>())
            aviso->text = "No challenges remaining";
}

void dailyCheck::CheckQuedanMisiones() {
    const engine::Prefs& prefs = engine().prefs();
    for (int i = 1; i <= questController::cantidadMisiones; ++i) {
        if (prefs.getInt(save::myList(i), save::challengeKeyDefault) != 1) {
            engine::log::info("No esta completa");
            return;
        }
        engine::log::info(fmt::format("{} se ha usado", i));
        if (i == questController::cantidadMisiones) {
            engine::log::info("Está completo");
            questController::lleno = true;
        }
    }
}
