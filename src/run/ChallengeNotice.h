// Challenges completed in a run, announced where they happen: a plate slides down at the top of
// the screen with "CHALLENGE COMPLETE" and the challenge's text for about two seconds, with a
// sound; several wait their turn. While the run's display shows, the plate sits below its top
// row (the distance and the pause button), clear of both; without it (the offer, the end
// screen), at the screen's top edge, above the panels' titles. The pause panel's title would lie
// under it: while the pause panel is open no notice shows, and one under way when it opened
// shows again in full (without its sound) once the run resumes.
#pragma once

#include <deque>

#include "engine/audio.h"
#include "engine/routine.h"
#include "engine/scene.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

class ChallengeNotice : public engine::ComponentOf<ChallengeNotice> {
public:
    engine::RectTransform* banda = nullptr;   // where the plate shows; cuts it off as it slides
    engine::RectTransform* cartel = nullptr;  // the plate, off between notices
    engine::Text* texto = nullptr;            // the challenge's description
    engine::GameObject* hud = nullptr;        // the run's display
    engine::GameObject* pausa = nullptr;      // the pause panel
    engine::ClipPtr sonidoReto;
    float bajoElHud = 200;  // the band's y while the display shows, in canvas units
    float arriba = 2;       // and while it does not
    float segundos = 2;  // each notice, from the start of its slide in to the end of its slide out
    float deslizar = 0.25f;  // each slide

    void Awake() override;
    void Update() override;

    // Queues the notice of challenge `numero`.
    void Anunciar(int numero);
    // Notices queued and not yet shown.
    size_t pendientes() const { return cola_.size(); }

private:
    struct Aviso {
        int numero;
        bool oido;  // its sound has played: it was under way when the pause panel opened
    };
    engine::Routine Mostrar(Aviso aviso);
    float sitio() const;

    std::deque<Aviso> cola_;
    bool mostrando_ = false;
    Aviso actual_{0, false};
    int turno_ = 0;  // one more each time a notice under way gives way; its routine then ends
    float sitio_ = 0;
    engine::AudioSource* sonido_ = nullptr;
};
