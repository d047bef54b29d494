// `underrun --block FILE [--speed N]`: a course made of one block map, played over and over from
// the countdown at one speed, for the person editing the map. Each try reads the file again, so a
// change saved in the editor plays at the next one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "content/BlockMaps.h"
#include "engine/scene.h"

namespace dev {

// The course of one map: the start block first (the one beside the map, or the shipped one),
// then the map under every index the generator asks for.
class BlockCourse {
public:
    explicit BlockCourse(std::string file) : file_(std::move(file)) {}
    // The course as the file holds it now. The first read throws content::BlockMapError for a
    // map that cannot be played; a later one that fails says so in one warning and plays the
    // last course read.
    std::shared_ptr<const std::vector<content::BlockMap>> read();

private:
    std::string file_;
    std::shared_ptr<const std::vector<content::BlockMap>> last_;
};

// Adds to a run scene what makes it a block's try (a scenes::AddPlayer): the runner held at
// `speed`, Escape starting the next try, and the end of a run too, a second after it.
void addBlockTry(engine::Scene& scene, engine::GameObject& runner, int speed);

}  // namespace dev
