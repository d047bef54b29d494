// Makes every block copy when the run scene starts and hands the copies out again in rotation,
// so no block is created or destroyed during a run.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/scene.h"
#include "save/ProcessFlags.h"

class ObjectPooler : public engine::ComponentOf<ObjectPooler> {
public:
    struct Pool {
        std::string tag;
        engine::GameObject* prefab = nullptr;
        int size = 0;
    };

    // The pooler of the run scene loaded last (its home is save::flags).
    static inline ObjectPooler*& instance = save::flags.instance;

    std::map<std::string, std::deque<engine::GameObject*>> poolDictionary;
    std::vector<Pool> pools;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    // The next copy of `tag`, placed at `position`; null when there is no such pool.
    engine::GameObject* SpawnFromPool(const std::string& tag, engine::Vec3 position);
};
