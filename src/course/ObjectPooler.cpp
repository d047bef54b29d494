#include "course/ObjectPooler.h"

#include "course/IPooledObject.h"
#include "engine/log.h"

void ObjectPooler::Awake() {
    instance = this;
}

void ObjectPooler::OnDestroy() {
    // The pointer outlives nothing: a later scene's pooler replaces it, and until then no one
    // may reach a pooler that is gone.
    if (instance == this)
        instance = nullptr;
}

void ObjectPooler::Start() {
    poolDictionary.clear();
    for (const Pool& pool : pools) {
        // A tag listed twice is a mistake in the scene: say which, keep the first pool and go on
        // building the others.
        if (poolDictionary.count(pool.tag)) {
            engine::log::warn("ObjectPooler: the tag \"" + pool.tag +
                              "\" is listed twice; its second pool is skipped");
            continue;
        }
        std::deque<engine::GameObject*> queue;
        for (int i = 0; i < pool.size && pool.prefab; ++i) {
            engine::GameObject& copy = scene().instantiate(*pool.prefab);
            copy.SetActive(false);
            queue.push_back(&copy);
        }
        poolDictionary.emplace(pool.tag, std::move(queue));
    }
}

engine::GameObject* ObjectPooler::SpawnFromPool(const std::string& tag, engine::Vec3 position) {
    auto it = poolDictionary.find(tag);
    if (it == poolDictionary.end() || it->second.empty())
        return nullptr;
    auto& queue = it->second;
    engine::GameObject* copy = queue.front();
    queue.pop_front();
    // A fresh activation even when the copy is still in use further back on the course.
    copy->SetActive(false);
    copy->SetActive(true);
    copy->setPosition(position);
    for (auto& c : copy->components()) {
        if (auto* pooled = dynamic_cast<IPooledObject*>(c.get())) {
            pooled->OnObjectSpawn();
            break;
        }
    }
    queue.push_back(copy);
    return copy;
}
