// One challenge slot of the menu: draws, keeps and shows a challenge (its description on the
// slot's own label, its progress counter on the label of the slot's first child), and refills
// itself on a new day when its challenge is completed.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/scene.h"
#include "save/ProcessFlags.h"

namespace engine {
class Text;
}

class questController : public engine::ComponentOf<questController> {
public:
    // Kept across scene loads (their home is save::flags).
    static inline int& cantidadMisiones = save::flags.cantidadMisiones;  // the number of challenges
    static inline bool& lleno = save::flags.lleno;  // every challenge has been drawn at least once

    int numeroMision = 0;
    int total = 0;
    int progreso = 0;
    int randNum = 0;
    std::string descripcion;
    bool completado = false;
    int casilla = 1;  // the slot number, 1 to 3
    // Called when this slot completes its challenge (the menu above recounts); wired by the menu
    // scene's builder.
    std::function<void()> onCompleted;

    void Awake() override;
    void Start() override;
    void OnMessage(std::string_view message) override;

    void GenerarMision();
    void ElegirRand();
    void Dibujar();
    void SumarPrimera();
    void SumarSegunda();
    void SumarTercera();
    void RellenarInfoMision();
    void CheckCompletado(int mision);
    void DoDaily();

    engine::Text* texto = nullptr;
    engine::Text* textoContador = nullptr;
    engine::GameObject* hijoContador = nullptr;

private:
    bool Sortear();
    void Tomar(int n);
    void Cargar(int n);
    void SumarEn(std::string_view claveMision);
};
