#include "challenges/questController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cassert>
#include <optional>
#include <vector>

#include "challenges/Catalogo.h"
#include "challenges/dailyCheck.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/text.h"
#include "save/SaveKeys.h"

// Starts at the count as well as being set in Awake, so that nothing reading it before a slot
// wakes (the menu's count of completed challenges) sees 0.

namespace {

// Random redraws a draw makes before it picks among the numbers still free, so that a nearly
// full list cannot keep it drawing for long.
constexpr int kMaxRedraws = 64;

constexpr engine::Color kGrisCompletado{144, 144, 144, 255};
constexpr engine::Color kBlanco{255, 255, 255, 255};

// The keys of one slot: its state, its challenge, and the challenges of the other two slots in
// the order a refill compares them.
struct ClavesCasilla {
    save::IntKey estado;
    save::IntKey mision;
    save::IntKey otra1;
    save::IntKey otra2;
};

std::optional<ClavesCasilla> clavesDe(int casilla) {
    switch (casilla) {
        case 1:
            return ClavesCasilla{save::Casilla_1, save::PrimeraMision, save::SegundaMision,
                                 save::TerceraMision};
        case 2:
            return ClavesCasilla{save::Casilla_2, save::SegundaMision, save::PrimeraMision,
                                 save::TerceraMision};
        case 3:
            return ClavesCasilla{save::Casilla_3, save::TerceraMision, save::SegundaMision,
                                 save::PrimeraMision};
        default:
            return std::nullopt;
    }
}

bool enLista(int n) {
    return std::ranges::find(save::flags.list, n) != save::flags.list.end();
}

// The highest challenge number a draw can give: all of them once a second skin is unlocked,
// else only the first six.
int techoSorteo(const engine::Prefs& prefs) {
    return save::read(prefs, save::masDeUnaSkin) == 1 ? questController::cantidadMisiones : 6;
}

bool estaCompletada(const engine::Prefs& prefs, int n) {
    return prefs.getInt(save::Mision(n), save::challengeKeyDefault) >= challenges::mision(n).total;
}

// The numbers a draw could still give: not in the list and, when asked, not completed.
std::vector<int> libres(const engine::Prefs& prefs, bool sinCompletar) {
    std::vector<int> out;
    for (int n = 1; n <= techoSorteo(prefs); ++n)
        if (!enLista(n) && !(sinCompletar && estaCompletada(prefs, n)))
            out.push_back(n);
    return out;
}

int alAzar(engine::Random& random, const std::vector<int>& de) {
    return de[static_cast<size_t>(random.range(0, static_cast<int>(de.size())))];
}

}  // namespace

void questController::Awake() {
    texto = gameObject().GetComponent<engine::Text>();
    hijoContador = gameObject().child(0);
    assert(texto && hijoContador && hijoContador->GetComponent<engine::Text>() &&
           "a slot is a text label whose first child is its counter's label");
    textoContador = hijoContador->GetComponent<engine::Text>();
    cantidadMisiones = save::challengeCount;
}

void questController::Start() {
    const auto claves = clavesDe(casilla);
    if (!claves)
        return;
    engine::Prefs& prefs = engine().prefs();
    if (save::read(prefs, claves->estado) == 0) {
        if (!Sortear()) {
            // Every number is already in use this visit; the slot stays empty and draws at the
            // next visit, when the list starts afresh.
            Dibujar();
            return;
        }
        // A store not written by this game may hold progress for a challenge never drawn: prefer
        // one still to do, and keep the drawn one only when every free one is completed.
        if (completado) {
            const std::vector<int> pendientes = libres(prefs, true);
            if (!pendientes.empty())
                Tomar(alAzar(engine().random(), pendientes));
        }
        prefs.setInt(claves->estado.name, completado ? 2 : 1);
        prefs.setInt(claves->mision.name, numeroMision);
        Dibujar();
        return;
    }
    const int n = prefs.getInt(claves->mision.name);
    save::flags.list.push_back(n);
    if (challenges::esMision(n))
        prefs.setInt(save::myList(n), 1);
    Cargar(n);
    Dibujar();
    prefs.setInt(claves->estado.name, completado ? 2 : 1);
}

void questController::OnMessage(std::string_view message) {
    if (message == "DoDaily")
        DoDaily();
}

void questController::GenerarMision() {
    Sortear();
}

// GenerarMision, telling whether it drew: false, with the slot unchanged, when every number of
// the range is in the list and no draw could ever end.
bool questController::Sortear() {
    ElegirRand();
    int redraws = 0;
    while (enLista(randNum)) {
        const std::vector<int> quedan = libres(engine().prefs(), false);
        if (quedan.empty())
            return false;
        if (redraws == kMaxRedraws) {
            // Uniform over the free numbers, as further redraws would be, but bounded.
            randNum = alAzar(engine().random(), quedan);
            break;
        }
        ElegirRand();
        engine::log::info("elegir otro rand");
        ++redraws;
    }
    Tomar(randNum);
    return true;
}

// Makes challenge n, just drawn, the slot's own.
void questController::Tomar(int n) {
    save::flags.list.push_back(n);
    engine().prefs().setInt(save::myList(n), 1);
    numeroMision = n;
    RellenarInfoMision();
}

// Takes challenge n as read from the saved state. A number outside the catalogue keeps nothing
// of an earlier challenge: no description, a count of 0 of 0.
void questController::Cargar(int n) {
    numeroMision = n;
    total = 0;
    progreso = 0;
    descripcion.clear();
    completado = false;
    RellenarInfoMision();
}

void questController::ElegirRand() {
    randNum = engine().random().range(1, techoSorteo(engine().prefs()) + 1);
}

void questController::Dibujar() {
    const int cuenta = completado ? total : progreso;
    const engine::Color color = completado ? kGrisCompletado : kBlanco;
    texto->text = descripcion;
    texto->setColor(color);
    textoContador->text = fmt::format("({}/{})", cuenta, total);
    textoContador->setColor(color);
}

void questController::SumarPrimera() {
    SumarEn(save::PrimeraMision.name);
}
void questController::SumarSegunda() {
    SumarEn(save::SegundaMision.name);
}
void questController::SumarTercera() {
    SumarEn(save::TerceraMision.name);
}

// Adds one to the progress of the challenge stored under claveMision, then redraws this slot.
void questController::SumarEn(std::string_view claveMision) {
    engine::Prefs& prefs = engine().prefs();
    const int n = prefs.getInt(claveMision);
    if (challenges::esMision(n))
        prefs.setInt(save::Mision(n), save::plusOne(prefs.getInt(save::Mision(n))));
    RellenarInfoMision();
    Dibujar();
}

void questController::RellenarInfoMision() {
    if (!challenges::esMision(numeroMision))
        return;
    const challenges::Mision& m = challenges::mision(numeroMision);
    total = m.total;
    descripcion = std::string(m.descripcion);
    CheckCompletado(numeroMision);
}

void questController::CheckCompletado(int mision) {
    engine::Prefs& prefs = engine().prefs();
    progreso = prefs.getInt(save::Mision(mision), save::challengeKeyDefault);
    completado = progreso >= total;
    if (!completado)
        return;
    const bool newly = progreso != challenges::kCompletado;
    prefs.setInt(save::Mision(mision), challenges::kCompletado);
    if (newly && onCompleted)
        onCompleted();
}

void questController::DoDaily() {
    const auto claves = clavesDe(casilla);
    if (!claves)
        return;
    engine::Prefs& prefs = engine().prefs();
    if (save::read(prefs, claves->estado) != 2)
        return;
    if (auto* daily = gameObject().GetComponentInParent<dailyCheck>())
        daily->CheckQuedanMisiones();
    if (lleno)
        return;

    const auto rechazada = [&] {
        return completado || numeroMision == save::read(prefs, claves->otra1) ||
               numeroMision == save::read(prefs, claves->otra2);
    };
    bool sorteada = Sortear();
    while (sorteada && rechazada())
        sorteada = Sortear();
    if (!sorteada) {
        // Every challenge that could be drawn is completed or held by another slot: the slot
        // keeps its completed challenge (and its state 2) until a later day has one to give.
        Cargar(prefs.getInt(claves->mision.name));
        Dibujar();
        return;
    }

    prefs.setInt(claves->estado.name, 1);
    prefs.setInt(claves->mision.name, numeroMision);
    if (save::read(prefs, save::questsBrillando) == 0) {
        prefs.setInt(save::questsBrillando.name, 1);
        engine::log::info("a brillar");
    }
    Dibujar();
}
